/*
 * Generates and caches the stock benchmarks' database. A fixed-seed generator draws suppliers,
 * ingredients and recipes, then simulates each working day's loads, production runs and other
 * uses. Each movement is written as documents and rows through two prepared statements, whose keys
 * count up from one. A running stock per ingredient, kept in cents, decides which ingredients are
 * reloaded and by how much. ensureStockDataset names the cached file and generates it under a
 * temporary name when it is missing, renaming it on success; readDatasetArgs parses the options
 * that feed it.
 */
#include "StockDataset.h"

#include "data/CreateDatabase.h"
#include "data/ConsolidaSaldi.h"
#include "data/StatisticheIndici.h"
#include "data/dmGenerale.h"
#include "db/Firebird.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <array>
#include <map>
#include <vector>

namespace stockbench {

namespace {

// splitmix64: small, fast and the same on every platform and standard library.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next()
    {
        // The state advances by a fixed step on each call; the next three lines mix that new state
        // into the output with xor-shifts and multiplications.
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    int range(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }
    // True for percent of the 100 equally likely values 1..100: chance(60) holds when range gives
    // 1 to 60.
    bool chance(int percent) { return range(1, 100) <= percent; }

private:
    // The only state: the seed sets it and each next() moves it on once.
    uint64_t s_;
};

using Cents = int64_t;

// Cents to a Decimal: the raw value is cents times 100, the same scale as the thousandths times 10
// used for recipe quantities, so 150 cents and 1500 thousandths both give raw 15000.
db::Decimal dec(Cents c) { return db::Decimal::fromRaw(c * 100); }

struct Component {
    int ingredient;
    // Example: 600 is 0.6 of the ingredient's unit for each litre of mix.
    int perLitre; // thousandths of the ingredient's unit per litre of mix
};

struct Recipe {
    int id;
    std::vector<Component> components;
};

// Milk takes the first code; any other ingredient i takes index 1 + i % 13, so ingredient 2 gets
// index 3 and the codes repeat every 13 ingredients.
constexpr std::array<const char *, 14> kIngredientCategories{"01", "00", "03", "02", "04", "05", "06",
                                                             "07", "08", "09", "10", "11", "14", "21"};
// Recipe r takes code r % 8.
constexpr std::array<const char *, 8> kRecipeCategories{"CRE", "CRU", "CIO", "NOC", "FRL", "SOR", "SAG", "SEM"};
// Each other-use row takes one of these at random.
constexpr std::array<const char *, 6> kUses{"DEG", "INT", "OMA", "RES", "ROT", "SCA"};
// Supplier IDs run from 1 to kSuppliers; supplierOf maps every ingredient into that range.
constexpr int kSuppliers = 10;

// Waste in percent of the gross quantity for the ingredients that have one (fruit to peel, ...).
int wastePercent(int ingredient) { return ingredient % 7 == 0 ? 5 + ingredient % 11 : 0; }

// Milk comes from supplier 1, any other ingredient from 2 + i % 9, that is 2 to 10: ingredient 20
// goes to supplier 4.
int supplierOf(int ingredient) { return ingredient == kMilk ? 1 : 2 + ingredient % (kSuppliers - 1); }

// gfix on the generated file. Forced writes make every page write synchronous: right for a
// workshop's database, far too slow for writing ten years in one go, so the generator turns them
// off while it writes and back on at the end, so that the benchmark saves as the program does.
// Writing ten years in a few hundred transactions leaves old record versions behind that a
// workshop's database would have shed long ago; a sweep removes them. Without gfix the generation
// just takes longer and the first statements of the benchmark clean up instead.
void gfix(const QString &file, const QStringList &args)
{
    // The exit code is not checked; the arguments are -user SYSDBA, then the given switches, then
    // the file.
    QProcess::execute(QStringLiteral("gfix"), QStringList{QStringLiteral("-user"), QStringLiteral("SYSDBA")} + args + QStringList{file});
}

bool isHoliday(const QDate &d)
{
    // Only fixed month-day pairs are checked, so a holiday whose date changes from year to year
    // counts as a working day.
    static const std::array<std::pair<int, int>, 10> fixed{
        {{1, 1}, {1, 6}, {4, 25}, {5, 1}, {6, 2}, {8, 15}, {11, 1}, {12, 8}, {12, 25}, {12, 26}}};
    for (const auto &[m, day] : fixed)
        if (d.month() == m && d.day() == day)
            return true;
    return false;
}

} // namespace

// Starts from a fixed date and keeps Monday to Friday (Qt numbers Monday 1) unless isHoliday, so
// the same count always gives the same dates.
QList<QDate> workingDays(int count)
{
    QList<QDate> days;
    for (QDate d(2016, 1, 4); days.size() < count; d = d.addDays(1))
        if (d.dayOfWeek() <= 5 && !isHoliday(d))
            days << d;
    return days;
}

DatasetSummary generateStockDataset(const QString &file, const QString &sqlDir, int dayCount)
{
    // Order matters: the empty database is created first, forced writes go off before any row is
    // written, and gfix touches the file again only after the attachment is closed at the end.
    createBrivolaDatabase(file, sqlDir);
    gfix(file, {QStringLiteral("-write"), QStringLiteral("async")});

    db::Attachment att;
    att.open(file, TdmGenerale::connectParams());
    db::Transaction tr(att);
    tr.start();

    // A fixed seed: the same draws in the same order give the same data set, so any draw added or
    // moved changes every value after it.
    Rng rng(20240611);

    // Suppliers, ingredients, recipes.
    {
        // Supplier IDs 1 to 10, the ones supplierOf and the load documents refer to.
        db::Statement s(tr, "INSERT INTO anagrafica (id, ragione) VALUES (?, ?)");
        for (int i = 1; i <= kSuppliers; ++i) {
            s.setParam(0, i);
            s.setParam(1, QStringLiteral("Fornitore %1 s.r.l.").arg(i));
            s.execute();
        }
    }
    {
        // One statement writes both the 80 ingredients (IDs 1 to 80) and the 60 recipes (IDs from
        // kFirstRecipe), binding every parameter each time.
        db::Statement s(tr, "INSERT INTO articoli (id, nome, um, categoria, prezzo, preferito, qta_pf) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (int i = 1; i <= kIngredients; ++i) {
            s.setParam(0, i);
            s.setParam(1, i == kMilk ? QStringLiteral("Latte intero fresco") : QStringLiteral("Ingrediente %1").arg(i, 2, 10, QLatin1Char('0')));
            // Ingredients 1 and 2 are measured in litres, the rest in kilograms.
            s.setParam(2, i <= 2 ? "LT" : "KG");
            s.setParam(3, kIngredientCategories[i == kMilk ? 0 : 1 + (i % (kIngredientCategories.size() - 1))]);
            // A price of 100 to 2100 cents, that is 1.00 to 21.00.
            s.setParam(4, QVariant::fromValue(dec(100 + rng.range(0, 2000))));
            s.setParam(5, 1);
            s.setParam(6, QVariant());
            s.execute();
        }
        for (int r = 0; r < kRecipes; ++r) {
            s.setParam(0, kFirstRecipe + r);
            s.setParam(1, QStringLiteral("Gusto %1").arg(r + 1, 2, 10, QLatin1Char('0')));
            s.setParam(2, "KG");
            s.setParam(3, kRecipeCategories[r % kRecipeCategories.size()]);
            s.setParam(4, QVariant());
            s.setParam(5, 0);
            // 1250 finished per 1000 of mix, the same ratio as the 5/4 applied to a run's litres
            // below.
            s.setParam(6, 1250);
            s.execute();
        }
    }

    // Recipes: milk in 57 of 60, plus five to eight other ingredients; the low ingredient numbers
    // (sugars, cream, dextrose, ...) are in many recipes, the high ones in few.
    std::vector<Recipe> recipes;
    {
        db::Statement s(tr, "INSERT INTO sottoarticoli (art_id_base, art_id_ingr, progr, quantita, molt, qta_scarico, no_peso) "
                            "VALUES (?, ?, ?, ?, 0.001, ?, 0)");
        for (int r = 0; r < kRecipes; ++r) {
            Recipe rec{kFirstRecipe + r, {}};
            // r % 20 == 7 holds for r = 7, 27 and 47, the three recipes without milk.
            if (r % 20 != 7)
                rec.components.push_back({kMilk, 500 + rng.range(0, 200)});
            const int others = rng.range(5, 8);
            // Stops at others components, plus one when milk is present; an ingredient already in
            // the recipe is dropped and redrawn, so all components differ.
            while (int(rec.components.size()) < others + (r % 20 != 7 ? 1 : 0)) {
                const int a = rng.range(1, 100);
                // 60 draws in 100 pick one of ingredients 2 to 15, the rest one of 16 to 80.
                const int ingr = a <= 60 ? rng.range(2, 15) : rng.range(16, kIngredients);
                bool dup = false;
                for (const auto &c : rec.components)
                    dup = dup || c.ingredient == ingr;
                if (!dup)
                    rec.components.push_back({ingr, ingr < 16 ? rng.range(20, 150) : rng.range(5, 60)});
            }
            int progr = 1;
            for (const auto &c : rec.components) {
                s.setParam(0, rec.id);
                s.setParam(1, c.ingredient);
                s.setParam(2, progr++);
                // Both columns take the per-litre figure on dec's scale: 600 thousandths becomes
                // raw 6000.
                s.setParam(3, QVariant::fromValue(db::Decimal::fromRaw(int64_t(c.perLitre) * 10)));
                s.setParam(4, QVariant::fromValue(db::Decimal::fromRaw(int64_t(c.perLitre) * 10)));
                s.execute();
            }
            recipes.push_back(std::move(rec));
        }
    }
    // The master data is committed while the transaction stays open for the movements.
    tr.commitRetaining();

    // Expected use a day of each ingredient (cents), to size the loads: seven runs of 25 litres on
    // average, recipes chosen evenly.
    std::vector<Cents> dailyUse(kIngredients + 1, 0);
    // Per recipe, the gross use of 175 litres in cents, divided by 60 because each recipe is one
    // choice in 60. Milk at 600 gives 7*25*600/10 = 10500 cents, no waste, and 10500/60 = 175; the
    // figures add up over recipes, and each division truncates. The index is the ingredient ID,
    // with 0 unused.
    for (const auto &rec : recipes)
        for (const auto &c : rec.components)
            dailyUse[c.ingredient] += Cents(7) * 25 * c.perLitre / 10 * 100 / (100 - wastePercent(c.ingredient)) / kRecipes;
    // Simulated stock per ingredient in cents, starting from zero: loads add to it, production and
    // other uses subtract.
    std::vector<Cents> stock(kIngredients + 1, 0);

    db::Statement insDoc(tr, "INSERT INTO documenti (id, genere, data, anno, numero, tipo, anagr_id, art_id_base, quantita, qta_pf) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    db::Statement insRow(tr, "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto, stato, tipo_uso) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    int docId = 0, rowId = 0;
    DatasetSummary sum;
    // Document IDs count up from 1 in call order. A supplier sets the number (the ID), type DDT
    // and the party; a recipe sets the litres and the finished quantity at 5/4 of them, so 2000
    // cents gives 2500.
    auto document = [&](const char *genere, const QDate &day, int supplier, int recipe, Cents litres) {
        ++docId;
        insDoc.setParam(0, docId);
        insDoc.setParam(1, genere);
        insDoc.setParam(2, day);
        insDoc.setParam(3, day.year());
        insDoc.setParam(4, supplier ? QVariant(QString::number(docId)) : QVariant());
        insDoc.setParam(5, supplier ? QVariant("DDT") : QVariant());
        insDoc.setParam(6, supplier ? QVariant(supplier) : QVariant());
        insDoc.setParam(7, recipe ? QVariant(recipe) : QVariant());
        insDoc.setParam(8, recipe ? QVariant::fromValue(dec(litres)) : QVariant());
        insDoc.setParam(9, recipe ? QVariant::fromValue(dec(litres * 5 / 4)) : QVariant());
        insDoc.execute();
        ++sum.documents;
        return docId;
    };
    // The quantity is gross (use plus waste), with use and waste in their own columns; rows and
    // milk rows are counted for the summary.
    auto row = [&](int doc, int art, Cents use, Cents waste, const QVariant &stato, const QVariant &tipoUso) {
        ++rowId;
        insRow.setParam(0, rowId);
        insRow.setParam(1, doc);
        insRow.setParam(2, art);
        insRow.setParam(3, QVariant::fromValue(dec(use + waste)));
        insRow.setParam(4, QVariant::fromValue(dec(use)));
        insRow.setParam(5, QVariant::fromValue(dec(waste)));
        insRow.setParam(6, stato);
        insRow.setParam(7, tipoUso);
        insRow.execute();
        ++sum.rows;
        if (art == kMilk)
            ++sum.milkRows;
    };

    const QList<QDate> days = workingDays(dayCount);
    // first() and last() need at least one working day.
    sum.firstDay = days.first();
    sum.lastDay = days.last();
    for (int di = 0; di < days.size(); ++di) {
        const QDate &day = days[di];

        // Morning deliveries: milk three or four times, the rest when it runs low.
        std::map<int, std::vector<std::pair<int, Cents>>> bySupplier;
        // Four milk loads every third day (di 0, 3, 6, ...), three otherwise.
        const int milkLoads = di % 3 == 0 ? 4 : 3;
        const Cents milkTarget = 2 * dailyUse[kMilk];
        // Enough to bring stock back to two days' use after the day's own use, but at least half a
        // day's use.
        const Cents milkNeed = std::max<Cents>(milkTarget - stock[kMilk] + dailyUse[kMilk], dailyUse[kMilk] / 2);
        for (int k = 0; k < milkLoads; ++k) {
            // Each load is its share varied from 80 to 120 percent, then rounded down to whole
            // units: 12345 cents becomes 12300.
            const Cents q = (milkNeed / milkLoads) * rng.range(80, 120) / 100 / 100 * 100;
            // The first load comes from supplier 2, the others from supplier 1.
            bySupplier[k == 0 ? 2 : 1].push_back({kMilk, q});
        }
        // An ingredient is reloaded when its stock is under four days' use; one used by no recipe
        // (use 0) never is. The quantity is 15 to 25 days' use in whole units.
        for (int i = 2; i <= kIngredients; ++i)
            if (stock[i] < 4 * dailyUse[i] && dailyUse[i] > 0)
                bySupplier[supplierOf(i)].push_back({i, dailyUse[i] * rng.range(15, 25) / 100 * 100});
        // std::map walks suppliers in ascending ID, one load document each, so IDs come out the
        // same on every run; supplier 2's document can hold milk and other ingredients together.
        for (const auto &[supplier, items] : bySupplier) {
            const int doc = document("C", day, supplier, 0, 0);
            for (const auto &[art, q] : items) {
                row(doc, art, q, 0, art == kMilk ? "FRE" : "SEC", QVariant());
                stock[art] += q;
            }
        }

        // Production: five to nine runs of 10 to 40 litres.
        const int runs = rng.range(5, 9);
        for (int k = 0; k < runs; ++k) {
            const Recipe &rec = recipes[rng.range(0, kRecipes - 1)];
            // 10 to 40 litres, in cents.
            const Cents litres = Cents(rng.range(10, 40)) * 100;
            const int doc = document("P", day, 0, rec.id, litres);
            for (const auto &c : rec.components) {
                // Litres in cents times thousandths over 1000 gives cents: 2000 * 600 / 1000 =
                // 1200.
                const Cents use = litres * c.perLitre / 1000;
                const int p = wastePercent(c.ingredient);
                // Waste is p percent of the gross: p = 8 and use 1200 give 1200*8/92 = 104, gross
                // 1304. wastePercent gives 5 to 15 for multiples of 7 (7 gives 12, 14 gives 8) and
                // 0 otherwise.
                const Cents waste = use * p / (100 - p);
                row(doc, c.ingredient, use, waste, QVariant(), QVariant());
                stock[c.ingredient] -= use + waste;
            }
        }

        // Now and then a tasting, a gift, something broken or expired.
        if (rng.chance(60)) {
            // On about 60 days in 100: one document of one or two rows for any ingredient. Each
            // row takes a tenth of the daily use but at least 10 cents, which is the figure for
            // unused ingredients.
            const int doc = document("S", day, 0, 0, 0);
            const int n = rng.range(1, 2);
            for (int k = 0; k < n; ++k) {
                const int art = rng.range(1, kIngredients);
                const Cents q = std::max<Cents>(dailyUse[art] / 10, 10);
                row(doc, art, q, 0, QVariant(), kUses[rng.range(0, int(kUses.size()) - 1)]);
                stock[art] -= q;
            }
        }

        // Commit every 20 working days, keeping the transaction open.
        if (di % 20 == 19)
            tr.commitRetaining();
    }

    // Key counters are set to the highest IDs written (0 for an empty table), so keys handed out
    // later follow the generated ones.
    db::exec(tr, "UPDATE keygen SET anagrafica = (SELECT COALESCE(MAX(id), 0) FROM anagrafica), "
                 "articoli = (SELECT COALESCE(MAX(id), 0) FROM articoli), "
                 "documenti = (SELECT COALESCE(MAX(id), 0) FROM documenti), "
                 "righe = (SELECT COALESCE(MAX(id), 0) FROM righe)");
    // Committed before the statistics and ConsolidaSaldi, which take the attachment.
    tr.commit();
    // As the program leaves it at its next start: index statistics of the grown data set.
    AggiornaStatisticheIndici(att);
    ConsolidaSaldi(att);
    // Closed before gfix, which works on the file itself.
    att.close();
    // Sweep first, then forced writes back on, so the file is left writing as the program does.
    gfix(file, {QStringLiteral("-sweep")});
    gfix(file, {QStringLiteral("-write"), QStringLiteral("sync")});
    return sum;
}

QString ensureStockDataset(QString file, const QString &sqlDir, bool regen)
{
    // Without a file, the name carries the first eight hex digits of the SHA-256 of DB_create.sql,
    // or none when the script cannot be read.
    if (file.isEmpty()) {
        QFile script(QDir(sqlDir).filePath(QStringLiteral("DB_create.sql")));
        const QByteArray hash = script.open(QIODevice::ReadOnly)
                                    ? QCryptographicHash::hash(script.readAll(), QCryptographicHash::Sha256).toHex().left(8)
                                    : QByteArray("none");
        file = QDir(QCoreApplication::applicationDirPath())
                   .filePath(QStringLiteral("stock-bench-%1.fdb").arg(QString::fromLatin1(hash)));
    }
    if (regen)
        QFile::remove(file);
    if (!QFile::exists(file)) {
        std::printf("Generating %s ...\n", qPrintable(file));
        std::fflush(stdout);
        QElapsedTimer t;
        t.start();
        // An interrupted generation must not be taken for a data set by the next run.
        const QString part = file + QStringLiteral(".part");
        // A leftover from an earlier interrupted run is removed first; an exception from the
        // generation leaves only the .part file behind, never the final name.
        QFile::remove(part);
        const DatasetSummary s = generateStockDataset(part, sqlDir);
        // Only a complete generation gets the cached name.
        if (!QFile::rename(part, file))
            throw db::DbError(QStringLiteral("cannot rename %1").arg(part));
        std::printf("  %d documents, %d rows (%d of milk), %s to %s, in %.1f s\n", s.documents, s.rows, s.milkRows,
                    qPrintable(s.firstDay.toString(Qt::ISODate)), qPrintable(s.lastDay.toString(Qt::ISODate)),
                    t.elapsed() / 1000.0);
    }
    return file;
}

} // namespace stockbench

namespace stockbench {

// Index 0 is the program name. An option that needs a value but has none, or any other word,
// prints the usage and gives no result; a repeated option keeps its last value.
std::optional<DatasetArgs> readDatasetArgs(const QStringList &args, const QString &defaultSqlDir)
{
    DatasetArgs out;
    out.sqlDir = defaultSqlDir;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--db") && i + 1 < args.size())
            out.file = args[++i];
        else if (args[i] == QLatin1String("--sql") && i + 1 < args.size())
            out.sqlDir = args[++i];
        else if (args[i] == QLatin1String("--regen"))
            out.regen = true;
        else {
            // args.value(0) is empty when the list is.
            std::fprintf(stderr, "usage: %s [--db FILE] [--sql DIR] [--regen]\n", qPrintable(args.value(0)));
            return std::nullopt;
        }
    }
    return out;
}

} // namespace stockbench
