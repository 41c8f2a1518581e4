#pragma once
// A page of a lookup table: a grid over a live query, the edits of the current row, its code
// shown read-only and a navigator ("&Salva", "&Elimina", "&Annulla", "&Nuovo"). What saving and
// deleting mean is the caller's: the page calls its rules and shows what they leave.

#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QWidget>
#include <functional>

class PaginaTabellaAdozioni : public QWidget
{
    Q_OBJECT
  public:
    struct Regole {
        std::function<bool(db::Query &)> salva;   // posts the row in edit; false leaves it in edit
        std::function<bool(db::Query &)> elimina; // deletes the current row; false when refused
    };

    // The grid shows colonna under titoloGriglia; the description edit is labelled etichetta.
    PaginaTabellaAdozioni(db::Query &query, const QString &colonna, const QString &titoloGriglia,
                          const QString &etichetta, Regole regole, QWidget *parent = nullptr);

    // A further edited column, with its label and the text after it ("%").
    void aggiungiCampo(const QString &colonna, const QString &etichetta, const QString &dopo = {});
    // A double click on the shown code puts an edit in its place; the code typed goes to imposta.
    void consentiCodiceManuale(std::function<void(int)> imposta);

    QTableView *griglia() const { return m_griglia; }
    QLineEdit *edit(const QString &colonna) const;
    QLabel *codice() const { return m_codice; }
    QLineEdit *editCodice() const { return m_editCodice; }
    QPushButton *BT_SALVA = nullptr;
    QPushButton *BT_ELIMINA = nullptr;
    QPushButton *BT_ANNULLA = nullptr;
    QPushButton *BT_NUOVO = nullptr;

    // Shows the current row in the edits.
    void aggiorna();

  protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    void scrivi(const QString &colonna, const QString &testo);
    db::Query &m_query;
    db::DataSetModel *m_modello;
    QTableView *m_griglia;
    class QFormLayout *m_campi;
    QList<QPair<QString, QLineEdit *>> m_edit;
    QLabel *m_codice;
    QLineEdit *m_editCodice;
    std::function<void(int)> m_codiceManuale;
    Regole m_regole;
    bool m_aggiornando = false;
};
