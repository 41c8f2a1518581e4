#include "masterdata/forms/article_situation.h"

TFRM_SITUAZIONEARTICOLO::TFRM_SITUAZIONEARTICOLO(QWidget *parent) : QDialog(parent) {}

TFRM_SITUAZIONEARTICOLO::~TFRM_SITUAZIONEARTICOLO() = default;
