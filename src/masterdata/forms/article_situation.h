#pragma once
// TFRM_SITUAZIONEARTICOLO: every document line that moved an article (or, for an account, its
// sale and load lines) in a period, one page a kind of movement, with totals and print-outs.

#include <QDialog>
#include <memory>

class TFRM_SITUAZIONEARTICOLO : public QDialog
{
    Q_OBJECT
public:
    explicit TFRM_SITUAZIONEARTICOLO(QWidget *parent = nullptr);
    ~TFRM_SITUAZIONEARTICOLO() override;
    int CODICE_ARTICOLO = 0;
    int CODICE_ANAGRAFICA = 0;
};
