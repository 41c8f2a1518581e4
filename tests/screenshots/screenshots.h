#pragma once
// The pictures of docs/, made by scripts/screenshots (not by the tests). Each file of pictures
// (screenshots/<name>_shots.cpp, picked up by tests/CMakeLists.txt) has one function that adds
// its forms: a file name and a function that opens the form on sample data, grabs it and closes
// it; the file registers that function itself with a Registration.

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

// Registers a file's pictures: they are taken after those of lower order.
//   const screenshots::Registration registration(60, registerStock);
struct Registration {
    Registration(int order, void (*add)(Shots &shots));
};
// The pictures of every registered file, in order.
Shots registeredShots();

} // namespace screenshots
