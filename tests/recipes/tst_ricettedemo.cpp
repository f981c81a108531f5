// The recipes of the demonstration database: each is normalised on its milk or water, its rows
// unload QUANTITA x MOLT, its stored batch weight is the sum of its rows, its stored values are
// those the recipe arithmetic gives (a recomputation changes nothing), and its mix lies within the
// balancing ranges and meets the certification minimums of its category.
#include "TestDatabase.h"
#include "data/dmGenerale.h"
#include "db/Firebird.h"
#include "recipes/CalcoliRicetta.h"

#include <QTest>

namespace {

struct Ricetta {
    qint64 id = 0;
    QString nome, categoria;
};

ricette::Valore valore(const QVariant &v) { return composition::valueOf(v); }

} // namespace

class TestRicetteDemo : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { db::engine::shutdown(); }
    void everyRecipeNormalisedAndComputed();
};

void TestRicetteDemo::everyRecipeNormalisedAndComputed()
{
    TestDatabase database(true);
    db::Attachment att;
    att.open(database.file(), TdmGenerale::connectParams());
    db::Transaction tr(att);
    tr.start();

    QList<Ricetta> recipes;
    {
        db::Statement st(tr, QStringLiteral("SELECT a.id, a.nome, a.categoria FROM articoli a"
                                            " JOIN categorie c ON c.categoria = a.categoria WHERE c.tipo = 'R'"));
        auto rs = st.open();
        while (rs->next())
            recipes << Ricetta{rs->value(0).toLongLong(), rs->value(1).toString(), rs->value(2).toString()};
        rs->close();
    }
    QVERIFY(recipes.size() >= 12);

    for (const Ricetta &r : recipes) {
        const QByteArray what = r.nome.toUtf8();
        const QVariantList id{r.id};
        // Normalised: one largest row, of milk or water, of exactly 1000 g.
        QCOMPARE(valore(db::selectValue(tr, QStringLiteral("SELECT MAX(quantita) FROM sottoarticoli WHERE art_id_base = ?"), id)),
                 ricette::Valore(db::Decimal(1000)));
        QVERIFY2(db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM sottoarticoli s JOIN articoli a ON a.id = s.art_id_ingr"
                                                    " WHERE s.art_id_base = ? AND s.quantita = 1000 AND a.categoria IN ('00', '01')"),
                                 id)
                         .toInt() == 1,
                 what);
        QVERIFY2(db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM sottoarticoli WHERE art_id_base = ? AND quantita >= 1000"),
                                 id)
                         .toInt() == 1,
                 what);
        // Whole grams unloaded in kilograms.
        QVERIFY2(db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM sottoarticoli WHERE art_id_base = ?"
                                                    " AND (molt <> 0.001 OR qta_scarico <> CAST(quantita * molt AS NUMERIC(9,3))"
                                                    " OR quantita <> TRUNC(quantita))"),
                                 id)
                         .toInt() == 0,
                 what);
        // The stored batch weight is the sum of the rows, "Extra" rows included.
        QVERIFY2(valore(db::selectValue(tr, QStringLiteral("SELECT a.qta_pf - (SELECT SUM(s.quantita) FROM sottoarticoli s"
                                                           " WHERE s.art_id_base = a.id) FROM articoli a WHERE a.id = ?"),
                                        id)) == ricette::Valore(db::Decimal()),
                 what);

        // The stored values are the recipe arithmetic's.
        const auto stored = [&](const char *column) {
            return valore(db::selectValue(tr, QStringLiteral("SELECT %1 FROM articoli WHERE id = ?").arg(QLatin1String(column)), id));
        };
        const ricette::TotaliRicetta t = ricette::CalcolaTotaliRicetta(ricette::LeggiSomme(tr, r.id));
        QVERIFY2(t.conPercentuali, what);
        QCOMPARE(db::selectValue(tr, QStringLiteral("SELECT qta_pf FROM articoli WHERE id = ?"), id).toLongLong(),
                 qlonglong(t.qtaPf.raw() / db::Decimal::Scale));
        for (int i = 0; i < ricette::NumNutrienti; ++i)
            QVERIFY2(stored(ricette::CampiNutrienti[i]) == t.percentuali[i], what + ' ' + ricette::CampiNutrienti[i]);
        QVERIFY2(stored("PREZZO") == t.prezzo && t.prezzo && !t.prezzo->isZero(), what);

        // Within the balancing ranges of the category (total solids with the rest).
        db::Statement bil(tr, QStringLiteral("SELECT min_zuccheri, max_zuccheri, min_grassi, max_grassi, min_proteine,"
                                             " max_proteine, min_lattosio, max_lattosio, min_altri_solidi, max_altri_solidi,"
                                             " min_secco, max_secco FROM parametri_bil WHERE categoria = ?"));
        bil.setParam(0, r.categoria);
        auto rs = bil.open();
        QVERIFY2(rs->next(), what);
        const ricette::Nutrienti &p = t.percentuali;
        const db::Decimal secco = *p[ricette::Zuccheri] + *p[ricette::Grassi] + *p[ricette::Proteine] +
                                  *p[ricette::Lattosio] + *p[ricette::AltriSolidi];
        const db::Decimal values[] = {*p[ricette::Zuccheri], *p[ricette::Grassi], *p[ricette::Proteine],
                                      *p[ricette::Lattosio], *p[ricette::AltriSolidi], secco};
        for (int i = 0; i < 6; ++i) {
            const auto colour = ricette::ColoreBilanciamento(values[i], valore(rs->value(2 * i)), valore(rs->value(2 * i + 1)));
            QVERIFY2(!colour || *colour == ricette::Verde, what + " balancing " + QByteArray::number(i));
        }
        rs->close();

        // Meets the certification minimums of the category.
        const ricette::ValoriCertificazione cert = ricette::LeggiCertificazione(tr, r.id);
        for (int i = 0; i < ricette::NumCertificazioni; ++i) {
            const ricette::Valore param = valore(db::selectValue(
                tr, QStringLiteral("SELECT %1 FROM parametri_cat WHERE categoria = ?").arg(QLatin1String(ricette::CampiCertificazione[i])),
                {r.categoria}));
            const auto colour = ricette::ColoreCertificazione(cert[i], param);
            QVERIFY2(!colour || *colour == ricette::Verde, what + ' ' + ricette::CampiCertificazione[i]);
        }
    }
    tr.rollback();
    att.close();
}

QTEST_MAIN(TestRicetteDemo)
#include "tst_ricettedemo.moc"
