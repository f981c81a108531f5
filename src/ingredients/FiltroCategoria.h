#pragma once
// The filter box at the top of the ingredient and recipe windows: a drop-down of the categories of
// one type headed by "<Tutti>" (code and description), and optionally the check box "Solo preferiti "
// followed by the count of preferred articles over all articles.
//
// A change made by the user is first offered to CanChange (normally the main window's CanClose,
// which shows the pending-changes message): when it refuses, the box goes back to its previous
// value and nothing is signalled. Values set by the program (setCategory, setPreferiti) signal their
// change too, so that a window restores its shared filter values through the same path.
#include <QGroupBox>
#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace db {
class DataSet;
}

class TFiltroCategoria : public QGroupBox {
    Q_OBJECT
public:
    // categories: a list with the columns CATEGORIA and DESCRIZIONE whose first row is the "<Tutti>"
    // entry with an empty code (the data module's qCatIngrF or qCatRicF); re-read when the list is.
    TFiltroCategoria(const QString &label, db::DataSet *categories, bool withPreferiti, QWidget *parent = nullptr);

    // The chosen code; empty for "<Tutti>" or no choice.
    QString category() const;
    void setCategory(const QString &code);
    bool preferiti() const;
    void setPreferiti(bool on);
    // "Solo preferiti " followed by the data module's count of preferred articles.
    void refreshPreferitiCaption();

    std::function<bool()> CanChange;

    QLabel *lblCategoria = nullptr;
    QComboBox *cbCategoria = nullptr;
    QCheckBox *cbPreferiti = nullptr;   // nullptr when the box has none

signals:
    void categoryChanged(const QString &code);
    void preferitiChanged(bool on);

private:
    void reloadCategories();
    void userChoseCategory(int index);
    void userToggledPreferiti(bool on);

    QPointer<db::DataSet> categories_;
    QString category_;
    bool preferiti_ = false;
    bool updating_ = false;
};
