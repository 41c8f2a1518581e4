#pragma once
// The quick-add of one lookup row (publisher, category, allergen, flavour, event type, series):
// which table each kind binds, its code numbering and the row written.

#include <QString>
#include <optional>

// The kind of lookup table the quick-add dialog edits (1 publisher, 2 category, 4 allergen,
// 5 flavour, 6 event type, 7 series; any other value binds no table).
extern int TIPO_TABELLA_AGGIUNTA;

struct TABELLA_AGGIUNTA {
    QString tabella;
    QString colonnaCodice;
    bool codiceDaCampo = false; // GENERA_CODICE_CAMPO instead of GENERA_CODICE
    QString colonnaDescrizione;
    QString parola;           // the kind word of the captions
    bool eventoCorso = false; // EVENTOCORSO is set to 2
};
std::optional<TABELLA_AGGIUNTA> TABELLA_DEL_TIPO(int tipo);

// The code the new row takes.
int CODICE_NUOVA_RIGA(const TABELLA_AGGIUNTA &t);
// Writes the row in one transaction; a duplicate key takes a fresh code and retries. codice
// receives the code written. False with the database's reason when refused.
bool INSERISCI_RIGA_TABELLA(const TABELLA_AGGIUNTA &t, int &codice, const QString &descrizione,
                            QString &errore);
