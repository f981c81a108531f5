#pragma once
// The values of the program run that the movement rules of the data module share with the windows
// (the main window shows them as its own members): the movement window's mode, the date of the last
// document entered, and whether ingredient lookups offer only the preferred ingredients.
#include <QDate>
#include <QString>

struct TValoriMovimenti {
    QString MovementKind;                // "C", "P", "S": the movement window's mode
    QDate UltimaDataDoc;                 // last document date entered
    bool UsaIngredientiPreferiti = true; // ingredient lookups offer only preferred ingredients
};

TValoriMovimenti &ValoriMovimenti();
