#pragma once
// The pictures of docs/, made by scripts/screenshots (not by the tests). Each subsystem has one
// registration function that adds its forms: a file name and a function that opens the form on
// sample data, grabs it and closes it. main.cpp lists the registration functions.

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

namespace screenshots
{

struct Shot {
    QString file; // in docs/, e.g. "login.png"
    std::function<QImage()> take;
};
using Shots = std::vector<Shot>;

void registerCore(Shots &shots);            // login, archive window, main window
void registerReport(Shots &shots);          // report preview
void registerMasterdata(Shots &shots);      // articles and accounts
void registerClassCard(Shots &shots);       // class card and class members
void registerAccountBrowser(Shots &shots);  // account browser, distributor books
void registerStock(Shots &shots);           // catalogue and administrative tables, stock count and situation
void registerSchools(Shots &shots);         // school list, classes, per-title adoptions
void registerReservationCard(Shots &shots); // reservation card of one pupil
void registerReservations(Shots &shots);    // booking situation with its chart
void registerReservationDesk(Shots &shots); // reservation desk, reservations to collect
void registerPrintOuts(Shots &shots);       // page 1 of every print-out

} // namespace screenshots
