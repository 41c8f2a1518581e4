#pragma once
// The date field of every form: the text typed is read whole as gg/mm/aaaa (core/base/date_text.h)
// or refused with a message naming the field, the text left as typed for correction; a calendar
// on demand. It replaces a date spin box, which turns an impossible day into another date.

#include <QDate>
#include <QLineEdit>
#include <QString>

class QCalendarWidget;

class CampoData : public QLineEdit
{
    Q_OBJECT
  public:
    explicit CampoData(QWidget *parent = nullptr);

    // The date typed. Empty: an invalid date where the field may be empty, else refused. A text
    // that is not a date raises ErroreConversione with the message naming the field.
    QDate date() const;
    // True when date() gives a date (or, where allowed, nothing) without a refusal.
    bool dataValida() const;
    // Shows the date as gg/mm/aaaa; an invalid date empties the field.
    void setDate(const QDate &data);

    // Whether the field may be left empty (a date that is not set); by default it may not.
    void setFacoltativa(bool facoltativa) { m_facoltativa = facoltativa; }
    bool facoltativa() const { return m_facoltativa; }

    // The name a refusal gives the field; by default the label of the field (its buddy, or the
    // label before it in its layout), else "Data".
    void setEtichetta(const QString &etichetta) { m_etichetta = etichetta; }
    QString etichetta() const;

    // Opens the calendar below the field (also the button at its right end).
    void mostraCalendario();

  signals:
    // The text changed to a date (or to empty): by the program or by the user.
    void dateChanged(const QDate &data);
    // The same, only for what the user typed or picked.
    void userDateChanged(const QDate &data);

  private:
    bool m_facoltativa = false;
    QString m_etichetta;
    QCalendarWidget *m_calendario = nullptr;
};

// A date field named for the tests, as forms built in code make them.
CampoData *CAMPO_DATA(QWidget *padre, const QString &nome);
