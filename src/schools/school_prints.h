#pragma once
// The data of the school print-outs: the pupils of a class, the pupils of a school with
// their titles, a class's adoption list, a school's adopted titles by supplier or publisher
// (optionally valued) and by class; and the texts they compose.

#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

// "desc Vol. UNICO" for volume 99, "desc Vol. n" for another volume above 0, else the description.
QString TITOLO_CON_VOLUME(const QString &descrizione, int volume);
// The classes as the class number followed by its sections, the number only when it changes
// (1A, 1B, 2A give 1AB2A), in class and section order.
QString CLASSI_COMPATTE(QList<QPair<int, QString>> classi);
// " anno scolastioco 2024/25" for a class updated in 2024.
QString RIGA_ANNO_SCOLASTICO(const QDate &aggiornata);
// The 12 digits of a pupil's bar code: company (2), installation (5), pupil (5); empty when
// a code does not fit its field.
QString CORPO_BARCODE_ALUNNO(int ditta, int zupcod, int cliente);

struct TESTA_CLASSE {
    bool trovata = false;
    QString NOMINATIVO, TIPO, INDIRIZZO, N_CIV, COMUNE, PROVINCIA, COD_MINISTERIALE, SPECIALIZZA, SEZIONE;
    int CLASSE = 0;
    int NUM_ALUNNI = 0;
    QDate AGG_DATA;
    QString rigaClasse() const; // CLASSE " " SEZIONE [", " SPECIALIZZA]
    QString rigaLuogo() const;  // COMUNE [" (" PROVINCIA ")"]
    QString rigaScuola() const; // TIPO NOMINATIVO INDIRIZZO N_CIV PROVINCIA, single-spaced
};
TESTA_CLASSE CARICA_TESTA_CLASSE(db::Database &db, int classe);

struct ALUNNO_CLASSE {
    QDate DATA_PRENOT;
    int CLIENTE = 0;
    QString NOMINATIVO; // COGNOME " " NOME
    QString CODICE;     // COD_INTERNO, else the account code in 5 digits
    QString TEL;
};
// One row per pupil and reservation date, by surname and name.
QList<ALUNNO_CLASSE> ALUNNI_CLASSE_STAMPA(db::Database &db, int classe);

struct TITOLO_ALUNNO {
    QString SCUOLA;
    QString CLASSE; // CLASSE + SEZIONE
    QString ALUNNO; // COGNOME " " NOME
    QString TITOLO; // description, " vol. n" when above 0
    QString MATERIA;
    double PREZZO = 0;
    QString ISBN; // "978" + L_ISBN
};
QList<TITOLO_ALUNNO> ALUNNI_TITOLI_SCUOLA(db::Database &db, int scuola);

struct RIGA_LISTA_STAMPA {
    int A = 0; // 0 adopted, 1 owned, 2 optional
    QString MATERIA, TITOLO, AUTORE, MARCA, CODBAR;
    QString notaAdozione() const; // "Posseduto", "Facoltativo", empty for an adopted title
};
// Adopted titles first, then owned, then optional, each by subject and title.
QList<RIGA_LISTA_STAMPA> LISTA_CLASSE_STAMPA(db::Database &db, int classe);

struct ADOZIONE_GRUPPO {
    QString GRUPPO; // supplier line (modes 0, 2) or publisher (mode 1)
    QString ORDINE; // sort key of the group
    QString CORSO;
    int corso = 0;
    int LIBRO = 0;
    QString CODICE; // code column as the report needs it
    QString COD_INTERNO, L_ISBN, L_CODVESP;
    QString TITOLO; // with volume
    QString AUTORE;
    QString CLASSI;
    int T_ALUNNI = 0;
    double PREZZO = 0;
};
// A school's titles per supplier (or publisher, mode 1) and course, with the copies counted
// from the classes that list them. Titles whose publisher has no supplier for the company
// are left out.
QList<ADOZIONE_GRUPPO> ADOZIONI_SCUOLA(db::Database &db, int scuola, int modo, int ditta);
// The code of a row of the valued adoptions: the first there of the ISBN ("978" + L_ISBN), the
// distributor's code and the internal code; with `internoPrima` the internal code comes first.
QString CODICE_ADOZIONE_VALORIZZATA(const ADOZIONE_GRUPPO &riga, bool internoPrima);

struct ADOZIONE_CLASSE {
    QString CLASSE; // CLASSE + SEZIONE
    int NUM_ALUNNI = 0;
    QString DESCRIZIONE, MARCA;
};
QList<ADOZIONE_CLASSE> ADOZIONI_PER_CLASSE(db::Database &db, int scuola);

// The school as the adoption print-outs head it: TIPO, NOMINATIVO and COMUNE; empty when missing.
QString NOME_SCUOLA_STAMPA(db::Database &db, int scuola);
