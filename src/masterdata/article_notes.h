#pragma once
// The article's note lines, the series of a publisher and the photo file of a record.

#include <QList>
#include <QString>
#include <QStringList>

// The note of an article: its lines, and the long texts of the rows "XXX".
struct NOTA_ARTICOLO {
    QStringList righe;
    QString testoLungo;
};
NOTA_ARTICOLO CARICA_NOTA_ARTICOLO(int articolo);
// Replaces the article's lines in one transaction (rows "XXX" stay, except that installation
// 1027 replaces them by one row holding testoLungo, none when it is empty).
bool SALVA_NOTA_ARTICOLO(int articolo, const NOTA_ARTICOLO &nota, QString &errore);
// True where the note is one long text rather than lines (installation 1027).
bool NOTA_LUNGA();

// One series of a publisher with the number of its articles.
struct COLLANA_MARCA {
    int codice = 0;
    QString collana;
    int totale = 0;
};
// The series of the publisher's titles, by name; nothing for any table but "TB_COLLANA".
QList<COLLANA_MARCA> COLLANE_DELLA_MARCA(int marca, const QString &nomeTabella);

// A picture's file: the stored name (with "\" or "/") inside the folder LINK_FOTO.
QString FILE_FOTO(const QString &nome);
// The name stored for a chosen file: the file name without its folder.
QString NOME_FOTO_SCELTA(const QString &fileScelto);
