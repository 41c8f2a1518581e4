/*
 * Turns Enter into a search on a set of fields. One filter object is installed on all of them: a
 * Return or keypad Enter keypress calls the search and is consumed, and every other event goes on
 * to the field.
 */
#include "masterdata/forms/search_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace
{

class InvioRicerca : public QObject
{
  public:
    InvioRicerca(QObject *proprietario, std::function<void()> ricerca)
        : QObject(proprietario), m_ricerca(std::move(ricerca))
    {
    }

  protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (evento->type() == QEvent::KeyPress) {
            const int tasto = static_cast<QKeyEvent *>(evento)->key();
            // Return is the main keyboard key and Enter is the keypad key; both run the search.
            if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
                m_ricerca();
                // Returning true keeps the field from seeing the key.
                return true;
            }
        }
        return QObject::eventFilter(oggetto, evento);
    }

  private:
    std::function<void()> m_ricerca;
};

} // namespace

void INVIO_AVVIA_RICERCA(QObject *proprietario, const QList<QWidget *> &campi, std::function<void()> ricerca)
{
    // There is one filter for all fields, parented to proprietario and deleted with it, not with
    // the fields.
    auto *filtro = new InvioRicerca(proprietario, std::move(ricerca));
    for (QWidget *campo : campi)
        campo->installEventFilter(filtro);
}
