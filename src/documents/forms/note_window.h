#pragma once
// SelezioneTesto: the tool window of the document editor that edits the rich-text note of one
// line (F2 on the line grid). Toolbar, font list, ruler with three indent markers, the text box
// and a status bar. "Conferma" writes the note file of the row it was opened for.

#include "documents/editor/line_notes.h"
#include "platform/rtf/rtf.h"

#include <QTextCharFormat>
#include <QWidget>

#include <functional>
#include <memory>

class QTextDocument;
namespace Ui
{
class TFRM_SELEZIONE_TESTO;
}

// The note of a text box as our rich-text model, and back (1 paragraph unit = 1 pixel = 15 twips).
rtf::Nota notaDaDocumento(const QTextDocument &documento);
void documentoDaNota(QTextDocument &documento, const rtf::Nota &nota);

class TFRM_SELEZIONE_TESTO : public QWidget
{
    Q_OBJECT
  public:
    TFRM_SELEZIONE_TESTO(const documenti::NoteRighe &note, QWidget *parent);
    ~TFRM_SELEZIONE_TESTO() override;

    // Shows the window on the note of row n (from 1): caption, font list, the file's text.
    void apriRiga(int riga);
    int riga() const { return m_riga; }
    bool sempreVisibile() const;

    // Paragraph indents of the ruler, in paragraph units (first indent, left, right).
    struct Rientri {
        int prima = 0, sinistro = 0, destro = 0;
    };
    Rientri rientri() const;
    void impostaRientri(const Rientri &r);
    QWidget *righello() const;
    // Before the note typed and not confirmed is left ("Salvare le modifiche?"): true when it was
    // confirmed or dropped, or nothing was typed.
    bool lascia();

  public slots:
    void ConfermaClick();
    void EditorChange();
    void EditorSelectionChange();
    void FontNameChange();
    void FontSizeChange();
    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    void LeftAlignClick();
    void CenterAlignClick();
    void RightAlignClick();
    void BulletsButtonClick();
    void CheckBox1Click();

  protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    void moveEvent(QMoveEvent *evento) override;
    // Closed with a note typed and not confirmed: "Salvare le modifiche?".
    void closeEvent(QCloseEvent *evento) override;

  private:
    std::unique_ptr<Ui::TFRM_SELEZIONE_TESTO> ui;
    const documenti::NoteRighe &m_note;
    int m_riga = 0;
    bool m_aggiornando = false;
    QWidget *m_trascinato = nullptr;
    int m_offset = 0;

    void impostaFormato(const std::function<void(QTextCharFormat &)> &cambia);
    void allinea(Qt::Alignment a);
    void posizionaMarcatori();
    void rilascia(QWidget *marcatore);
};

namespace documenti
{
class EditorDocumento;
}
class TFRM_001_DOCUMENTO;

// F2 on the editor's line grid: the note window of that editor, created on first use.
void APRI_NOTA_RIGA(TFRM_001_DOCUMENTO *editor, int riga);
