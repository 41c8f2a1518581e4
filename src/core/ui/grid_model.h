#pragma once
// A grid's table model over a list of row structs: typed columns (in the order and at the
// numbers the form gives them), display, edit, alignment, colour and font roles, and rows
// inserted, changed and removed with their own signals (never a reset once shown).
// The rows are the model's own, or a list its owner keeps (collega): then edits write into that
// list, and the owner calls segui after changing it.

#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QVariant>
#include <concepts>
#include <functional>
#include <optional>
#include <utility>

namespace griglia
{

// What a column holds: how it is shown, aligned and edited.
enum class Tipo { Testo, Intero, Importo, Quantita, Percentuale, Data, Codice };

// Display text of a value of a column type: numbers in Italian form (amounts with exactly
// `decimali` decimals and the thousands point; quantities and percentages up to `decimali`),
// dates as dd/MM/yyyy; a Null value is empty.
QString testoValore(Tipo tipo, const QVariant &valore, int decimali);
// Numbers right-aligned, the rest left.
Qt::Alignment allineamentoTipo(Tipo tipo);

// The type-free part of the model (the delegates read a column's type through it).
class ModelloGrigliaBase : public QAbstractTableModel
{
    Q_OBJECT
  public:
    // Role that gives a column's Tipo (as int) from any index of that column.
    static constexpr int RuoloTipo = Qt::UserRole + 1;
    // Role that gives a column's decimals.
    static constexpr int RuoloDecimali = Qt::UserRole + 2;

    using QAbstractTableModel::QAbstractTableModel;
};

template <typename Riga> struct Colonna {
    QString titolo;
    Tipo tipo = Tipo::Testo;
    // The typed value of the row's cell (edit role; shown through testoValore).
    std::function<QVariant(const Riga &)> valore;
    // The text shown, when it is not testoValore of the value (e.g. a blank for 0).
    std::function<QString(const Riga &)> testo;
    // Stores an edited value; the cell is editable only when set. False refuses the value.
    std::function<bool(Riga &, const QVariant &)> scrivi;
    int decimali = 2;
    // Alignment other than the type's.
    std::optional<Qt::Alignment> allineamento;
    // Background of the column's cells, over the row's.
    std::function<QColor(const Riga &)> sfondo;
};

template <typename Riga> class ModelloGriglia : public ModelloGrigliaBase
{
  public:
    using ModelloGrigliaBase::ModelloGrigliaBase;

    // Background and text colour, and the font's strike-out, of a whole row.
    std::function<QColor(const Riga &)> sfondo;
    std::function<QColor(const Riga &)> coloreTesto;
    std::function<bool(const Riga &)> barrata;

    void impostaColonne(QList<Colonna<Riga>> colonne)
    {
        beginResetModel();
        m_colonne = std::move(colonne);
        endResetModel();
    }
    const Colonna<Riga> &colonna(int c) const { return m_colonne.at(c); }

    const QList<Riga> &righe() const { return *m_righe; }
    const Riga &riga(int r) const { return m_righe->at(r); }

    // Shows and edits the owner's list in place of the model's own rows (a reset). The list
    // must outlive the model. The owner changes it through the calls below, or on its own and
    // then calls segui before the grid is painted or edited again.
    void collega(QList<Riga> &lista)
    {
        beginResetModel();
        m_proprie.clear();
        m_righe = &lista;
        m_mostrate = int(lista.size());
        endResetModel();
    }

    // The owner changed its list: rows past the old end are inserted, missing ones at the end
    // removed, and every row is repainted.
    void segui()
    {
        const int righe = int(m_righe->size());
        if (righe > m_mostrate) {
            beginInsertRows({}, m_mostrate, righe - 1);
            m_mostrate = righe;
            endInsertRows();
        } else if (righe < m_mostrate) {
            beginRemoveRows({}, righe, m_mostrate - 1);
            m_mostrate = righe;
            endRemoveRows();
        }
        if (righe > 0 && !m_colonne.isEmpty())
            emit dataChanged(index(0, 0), index(righe - 1, int(m_colonne.size()) - 1));
    }

    // The rows shown once, at an opening (a reset: the grid starts over).
    void caricaRighe(QList<Riga> righe)
    {
        beginResetModel();
        *m_righe = std::move(righe);
        m_mostrate = int(m_righe->size());
        endResetModel();
    }

    void inserisci(int posizione, Riga riga)
    {
        beginInsertRows({}, posizione, posizione);
        m_righe->insert(posizione, std::move(riga));
        ++m_mostrate;
        endInsertRows();
    }
    void aggiungi(Riga riga) { inserisci(int(m_righe->size()), std::move(riga)); }

    void cambia(int r, Riga riga)
    {
        (*m_righe)[r] = std::move(riga);
        segnalaCambiata(r);
    }

    void rimuovi(int r)
    {
        beginRemoveRows({}, r, r);
        m_righe->removeAt(r);
        --m_mostrate;
        endRemoveRows();
    }

    void svuota()
    {
        if (m_righe->isEmpty())
            return;
        beginRemoveRows({}, 0, int(m_righe->size()) - 1);
        m_righe->clear();
        m_mostrate = 0;
        endRemoveRows();
    }

    // Follows a new list of rows: changed rows are signalled one by one, rows beyond the old
    // end are inserted, missing ones at the end removed. Rows that compare equal stay quiet.
    void sincronizza(const QList<Riga> &nuove)
    {
        const int comuni = int(std::min(m_righe->size(), nuove.size()));
        for (int r = 0; r < comuni; ++r)
            if (!uguali(m_righe->at(r), nuove.at(r)))
                cambia(r, nuove.at(r));
        if (nuove.size() > m_righe->size()) {
            beginInsertRows({}, int(m_righe->size()), int(nuove.size()) - 1);
            for (qsizetype r = m_righe->size(); r < nuove.size(); ++r)
                m_righe->append(nuove.at(r));
            m_mostrate = int(m_righe->size());
            endInsertRows();
        } else if (nuove.size() < m_righe->size()) {
            beginRemoveRows({}, int(nuove.size()), int(m_righe->size()) - 1);
            m_righe->resize(nuove.size());
            m_mostrate = int(m_righe->size());
            endRemoveRows();
        }
    }

    // The rows the views were told of: a bound list may be longer or shorter until segui.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_mostrate; }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_colonne.size());
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!presente(index))
            return {};
        const Riga &r = m_righe->at(index.row());
        const Colonna<Riga> &c = m_colonne.at(index.column());
        switch (role) {
        case Qt::DisplayRole:
            return c.testo ? c.testo(r) : testoValore(c.tipo, valore(c, r), c.decimali);
        case Qt::EditRole:
            return valore(c, r);
        case Qt::TextAlignmentRole:
            return int(c.allineamento.value_or(allineamentoTipo(c.tipo)) | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            if (c.sfondo)
                return QBrush(c.sfondo(r));
            return sfondo ? QVariant(QBrush(sfondo(r))) : QVariant();
        case Qt::ForegroundRole:
            return coloreTesto ? QVariant(QBrush(coloreTesto(r))) : QVariant();
        case Qt::FontRole:
            if (barrata && barrata(r)) {
                QFont f;
                f.setStrikeOut(true);
                return f;
            }
            return {};
        case RuoloTipo:
            return int(c.tipo);
        case RuoloDecimali:
            return c.decimali;
        default:
            return {};
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override
    {
        if (role != Qt::EditRole || !presente(index))
            return false;
        const Colonna<Riga> &c = m_colonne.at(index.column());
        if (!c.scrivi || !c.scrivi((*m_righe)[index.row()], value))
            return false;
        segnalaCambiata(index.row());
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!presente(index))
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (m_colonne.at(index.column()).scrivi)
            f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && section >= 0 && section < m_colonne.size()) {
            if (role == Qt::DisplayRole)
                return m_colonne.at(section).titolo;
            if (role == RuoloTipo)
                return int(m_colonne.at(section).tipo);
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    // A row changed in place (its whole width is repainted).
    void segnalaCambiata(int r)
    {
        if (!m_colonne.isEmpty())
            emit dataChanged(index(r, 0), index(r, int(m_colonne.size()) - 1));
    }

  private:
    bool presente(const QModelIndex &index) const
    {
        return checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) &&
               index.row() < m_righe->size();
    }
    static QVariant valore(const Colonna<Riga> &c, const Riga &r)
    {
        return c.valore ? c.valore(r) : QVariant();
    }
    static bool uguali(const Riga &a, const Riga &b)
    {
        if constexpr (std::equality_comparable<Riga>)
            return a == b;
        else
            return false;
    }

    QList<Colonna<Riga>> m_colonne;
    QList<Riga> m_proprie;
    QList<Riga> *m_righe = &m_proprie;
    int m_mostrate = 0;
};

} // namespace griglia
