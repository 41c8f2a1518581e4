#pragma once
// A small Rich Text Format reader and writer for line notes: fonts, sizes, bold, italic,
// underline, paragraph alignment, bullets and the three indents. Every other group (objects,
// pictures, fields, tables of styles, anything marked "\*") is skipped, never followed. The
// reader also takes legacy notes whose lines were joined without separators, and plain text.

#include <QList>
#include <QString>

namespace rtf
{

struct Tratto {
    QString testo; // "\n" is a line break inside the paragraph
    QString font;
    int punti = 0; // size in points; 0: the default
    bool grassetto = false;
    bool corsivo = false;
    bool sottolineato = false;

    bool stessoStile(const Tratto &o) const
    {
        return font == o.font && punti == o.punti && grassetto == o.grassetto && corsivo == o.corsivo &&
               sottolineato == o.sottolineato;
    }
    bool operator==(const Tratto &) const = default;
};

enum class Allineamento { Sinistra, Centro, Destra };

struct Paragrafo {
    Allineamento allineamento = Allineamento::Sinistra;
    bool elenco = false; // bullets
    // Indents in twips: first line (relative to the left indent), left, right.
    int rientroPrima = 0;
    int rientroSinistro = 0;
    int rientroDestro = 0;
    QList<Tratto> tratti;

    QString testo() const;
    bool operator==(const Paragrafo &) const = default;
};

struct Nota {
    QList<Paragrafo> paragrafi;

    QString testo() const; // paragraphs joined by "\n"
    bool vuota() const;
    bool operator==(const Nota &) const = default;
};

// The font of the runs that name none (the first of the writer's table).
inline const QString kFontPredefinito = QStringLiteral("MS Sans Serif");

// Limits of the reader: a longer input is refused, deeper groups are skipped.
constexpr qsizetype kDimensioneMassima = 4 * 1024 * 1024;
constexpr int kProfonditaMassima = 64;

struct Lettura {
    Nota nota;
    bool ok = true;
    QString errore; // Italian, when the input was refused
};

// Reads RTF (or plain text, when the input does not start with "{\rtf").
Lettura leggi(const QString &testo);
// Writes the note as 7-bit RTF, one paragraph a line.
QString scrivi(const Nota &nota);

struct Scrittura {
    QString rtf;
    bool ok = true;
    QString errore; // Italian, when the note cannot be stored
};
// The same, refused (nothing to store) when the text would be larger than the reader takes.
Scrittura scriviControllata(const Nota &nota);

} // namespace rtf
