#pragma once
// The values typed into an ingredient's composition and price that must be refused as they are
// typed, and those next to them that must be accepted: one table for every window that edits an
// ingredient (the card and the ingredient table), so that both are held to the same limits.
//
// Every case types into whole milk (demo ingredient 2: sugars 0, fats 3,60, proteins 3,30, lactose
// 4,90, other solids 0,70, water 87,50, price 1,15; total solids 12,50).
#include <QString>
#include <QTest>

namespace casi_limiti {

constexpr qint64 Ingrediente = 2;

struct Caso {
    const char *riga;
    const char *campo;       // the column typed into
    const char *testo;       // what the user types
    const char *messaggio;   // the refusal; nullptr when the value is accepted
    const char *salvato;     // the column's stored value after Save ("empty" for NULL), 2 places
};

inline const Caso Casi[] = {
    {"sugars 150", "ZUCCHERI", "150", "Zuccheri: 150,00 non è un valore valido. Inserire una percentuale compresa tra 0 e 100!", "0.00"},
    {"fats below 0", "GRASSI", "-1", "Grassi: -1,00 non è un valore valido. Inserire una percentuale compresa tra 0 e 100!", "3.60"},
    {"proteins 123456789012", "PROTEINE", "123456789012",
     "Proteine: 123.456.789.012,00 non è un valore valido. Inserire una percentuale compresa tra 0 e 100!", "3.30"},
    {"other solids 100,01", "ALTRI_SOLIDI", "100,01",
     "Altri solidi: 100,01 non è un valore valido. Inserire una percentuale compresa tra 0 e 100!", "0.70"},
    {"water 100,5", "ACQUA", "100,5", "Acqua: 100,50 non è un valore valido. Inserire una percentuale compresa tra 0 e 100!", "87.50"},
    {"water below 0", "ACQUA", "-0,01", "Acqua: -0,01 non è un valore valido. Inserire una percentuale compresa tra 0 e 100!", "87.50"},
    {"solids above 100, water would be negative", "ZUCCHERI", "90",
     "Zuccheri: con 90,00 il totale secco arriverebbe a 102,50, oltre il 100%, e l'acqua diventerebbe negativa. Ridurre prima gli altri valori!", "0.00"},
    {"solids exactly 100", "ZUCCHERI", "87,5", nullptr, "87.50"},
    {"lactose 100 is a percentage but too much", "LATTOSIO", "100",
     "Lattosio: con 100,00 il totale secco arriverebbe a 107,60, oltre il 100%, e l'acqua diventerebbe negativa. Ridurre prima gli altri valori!", "4.90"},
    {"water 0, total 12,50", "ACQUA", "0", nullptr, "0.00"},
    {"water 100, total 112,50", "ACQUA", "100", nullptr, "100.00"},
    {"lactose cleared", "LATTOSIO", "", nullptr, "empty"},
    {"price below 0", "PREZZO", "-0,01", "Prezzo unitario: -0,01 non è un valore valido. Il prezzo non può essere negativo!", "1.15"},
    {"price 123456789012", "PREZZO", "123456789012",
     "Prezzo unitario: 123.456.789.012,00 non è un valore valido. Il prezzo non può superare 9.999.999,99!", "1.15"},
    {"price 0", "PREZZO", "0", nullptr, "0.00"},
    {"price at the column's limit", "PREZZO", "9999999,99", nullptr, "9999999.99"},
};

// The data columns of a test that runs every case.
inline void dati()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("messaggio");
    QTest::addColumn<QString>("salvato");
    for (const Caso &c : Casi)
        QTest::newRow(c.riga) << QString::fromLatin1(c.campo) << QString::fromUtf8(c.testo)
                              << (c.messaggio ? QString::fromUtf8(c.messaggio) : QString()) << QString::fromLatin1(c.salvato);
}

} // namespace casi_limiti
