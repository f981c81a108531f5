#pragma once
// Ten years of a busy gelato workshop, for the stock benchmarks: 250 working days a year,
// 80 ingredients, 60 recipes, about 60 document rows a day, milk in almost every production run.
// The data set is deterministic: the same arguments always write the same rows with the same keys.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace stockbench {

// The ingredient that moves most: milk, loaded three or four times a day and used by nearly every run.
constexpr int kMilk = 1;
constexpr int kIngredients = 80;
constexpr int kFirstRecipe = 101;
constexpr int kRecipes = 60;

struct DatasetSummary {
    QDate firstDay;
    QDate lastDay;
    int documents = 0;
    int rows = 0;
    int milkRows = 0;
};

// Creates the database file with the program's creation routine (scripts from sqlDir) and writes
// the movements of the given number of working days into it, committing every few days as a
// workshop would. Throws db::DbError on failure.
DatasetSummary generateStockDataset(const QString &file, const QString &sqlDir, int workingDays = 2500);

// The cached data set: file, or when it is empty stock-bench-<hash of the creation script>.fdb
// beside the executable, so that a changed script gives a new data set instead of figures
// measured on the old objects. Generated when missing (or always with regen) under a temporary
// name, renamed when complete. Returns the file's path.
QString ensureStockDataset(QString file, const QString &sqlDir, bool regen);

// The command line of a program on the data set: [--db FILE] [--sql DIR] [--regen]. Without a
// value, the option is not read (nothing when the line cannot be read, after the usage line).
struct DatasetArgs {
    QString file;
    QString sqlDir;
    bool regen = false;
};
std::optional<DatasetArgs> readDatasetArgs(const QStringList &args, const QString &defaultSqlDir);

// The working days of the data set, oldest first.
QList<QDate> workingDays(int count);

} // namespace stockbench
