#pragma once
// TFRM_QuivexChild: the base of the child windows of the main frame. The main toolbar's print
// and export buttons call Stampa and Esporta_xls of the active child; the base does nothing.

#include "platform/spreadsheet/xlsx_writer.h"

#include <QWidget>

class QAbstractItemView;

class TFRM_QuivexChild : public QWidget
{
    Q_OBJECT

  public:
    explicit TFRM_QuivexChild(QWidget *parent = nullptr);

  public slots:
    virtual void Stampa() {}
    virtual void Esporta_xls() {}
    virtual void Genera_Documento() {}
    virtual void InviaRicevi_SDI() {}

  protected:
    // Asks where to save the grid (.xlsx) and writes it; false when cancelled or not written
    // (the reason is shown).
    bool ESPORTA_GRIGLIA_XLS(const QAbstractItemView *griglia, const QString &nomeProposto);

    // The spreadsheet writer the descendants export with.
    spreadsheet::XlsxWriter XLSWrite_COMUNE;
};
