#pragma once

// Installation variants: the one place where a rule depends on the installation code
// (`IMPOSTAZIONI.ZUPCOD`). Code elsewhere never compares that code with a number: a file names
// its rules in a table (below) and asks it. scripts/check-installations fails on a code compared,
// switched on or listed outside such a table, and lists every row that names one code.
//   if (installazione::filtraPerDitta()) ...               // a rule used in more than one place: a name here
//   installazione::in(codice, {1076, 1100})                // how the named rules here test a code
//
// A table of values per installation (first row listing the code wins, else the default):
//
//   const installazione::Tabella<int> kAltezza{{{{1012, 1048}, 437}, {{1075}, 440}}, 410};
//   const int altezza = kAltezza.valore();              // of the current installation
//
// A table of named variants, each active on a list of installations:
//
//   enum class Variante { IvaInclusa, Taglie };
//   const installazione::Varianti<Variante> kVarianti{{Variante::IvaInclusa, {1006, 1008}}, ...};
//   if (kVarianti.attiva(Variante::IvaInclusa)) ...

#include <QList>

#include <initializer_list>
#include <utility>

namespace installazione
{

// The code of the current installation.
int codice();

bool in(int codice, std::initializer_list<int> codici);
bool in(std::initializer_list<int> codici);

// Named rules shared by several routines.
bool filtraPerDitta(); // stock and ordered quantities counted per company
bool filtraPerDitta(int codice);
bool prenotazioniMultiple(int codice = installazione::codice()); // multiple bookings from the account browser
// A card with a single due date is one payment with it (both ticks, one entry): the payment store
// and the schema upgrade's repair of older cards.
bool scadenzaUnicaConPrimaNota(int codice = installazione::codice());

template <typename T> struct Riga {
    QList<int> codici;
    T valore;
};

template <typename T> class Tabella
{
  public:
    Tabella(std::initializer_list<Riga<T>> righe, T predefinito)
        : righe_(righe), predefinito_(std::move(predefinito))
    {
    }

    const T &valore(int codice = installazione::codice()) const
    {
        for (const Riga<T> &r : righe_)
            if (r.codici.contains(codice))
                return r.valore;
        return predefinito_;
    }

  private:
    QList<Riga<T>> righe_;
    T predefinito_;
};

template <typename K> class Varianti
{
  public:
    Varianti(std::initializer_list<std::pair<K, QList<int>>> righe) : righe_(righe) {}

    bool attiva(K variante, int codice = installazione::codice()) const
    {
        for (const auto &r : righe_)
            if (r.first == variante)
                return r.second.contains(codice);
        return false;
    }

  private:
    QList<std::pair<K, QList<int>>> righe_;
};

} // namespace installazione
