/*
 * Builds the category filter box and keeps its chosen code and preferred flag in category_ and
 * preferiti_; the combo and the check box only mirror them. User changes arrive through
 * userChoseCategory and userToggledPreferiti, which consult CanChange before signalling. Program
 * changes go through setCategory and setPreferiti, which update the widgets with their signals
 * blocked and then signal only a real change. reloadCategories refills the combo whenever the
 * category list is reset and selects the stored code again.
 */
#include "ingredients/FiltroCategoria.h"

#include "data/dmGenerale.h"
#include "db/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

TFiltroCategoria::TFiltroCategoria(const QString &label, db::DataSet *categories, bool withPreferiti,
                                   QWidget *parent)
    : QGroupBox(parent), categories_(categories)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    lblCategoria = new QLabel(label, this);
    cbCategoria = new QComboBox(this);
    cbCategoria->setObjectName(QStringLiteral("cbCategoria"));
    cbCategoria->setMinimumWidth(260);
    layout->addWidget(lblCategoria);
    layout->addWidget(cbCategoria);
    layout->addSpacing(24);
    if (withPreferiti) {
        cbPreferiti = new QCheckBox(this);
        cbPreferiti->setObjectName(QStringLiteral("cbPreferiti"));
        layout->addWidget(cbPreferiti);
        connect(cbPreferiti, &QCheckBox::toggled, this, &TFiltroCategoria::userToggledPreferiti);
        refreshPreferitiCaption();
    }
    layout->addStretch(1);

    // The combo is filled before its index signal is connected, and reloadCategories blocks
    // signals anyway, so no fill ever reaches userChoseCategory.
    reloadCategories();
    if (categories_)
        connect(categories_, &db::DataSet::contentReset, this, &TFiltroCategoria::reloadCategories);
    connect(cbCategoria, &QComboBox::currentIndexChanged, this, &TFiltroCategoria::userChoseCategory);
}

QString TFiltroCategoria::category() const { return category_; }

void TFiltroCategoria::setCategory(const QString &code)
{
    {
        QSignalBlocker block(cbCategoria);
        // findData gives -1 for a code not in the list, which leaves the combo with no choice
        // while category_ still takes the code.
        cbCategoria->setCurrentIndex(cbCategoria->findData(code));
    }
    if (code == category_)
        return;
    category_ = code;
    emit categoryChanged(category_);
}

bool TFiltroCategoria::preferiti() const { return preferiti_; }

void TFiltroCategoria::setPreferiti(bool on)
{
    if (cbPreferiti) {
        QSignalBlocker block(cbPreferiti);
        cbPreferiti->setChecked(on);
    }
    if (on == preferiti_)
        return;
    preferiti_ = on;
    emit preferitiChanged(on);
}

void TFiltroCategoria::refreshPreferitiCaption()
{
    // The caption is set only while the data module exists and its database is open; otherwise the
    // check box keeps its current text, empty at construction.
    if (cbPreferiti && dmGenerale && dmGenerale->isDatabaseOpen())
        cbPreferiti->setText(QStringLiteral("Solo preferiti ") + dmGenerale->DaiPreferiti());
}

void TFiltroCategoria::reloadCategories()
{
    QSignalBlocker block(cbCategoria);
    cbCategoria->clear();
    if (categories_ && categories_->active()) {
        const int code = categories_->fieldByName(QStringLiteral("CATEGORIA")).index();
        const int desc = categories_->fieldByName(QStringLiteral("DESCRIZIONE")).index();
        for (int i = 0; i < categories_->recordCount(); ++i) {
            // The code is stored trimmed as the item's data. The empty code of the "<Tutti>" row
            // shows its description alone, and any other code shows "CODE - description".
            const QString c = categories_->valueAt(i, code).toString().trimmed();
            const QString d = categories_->valueAt(i, desc).toString();
            cbCategoria->addItem(c.isEmpty() ? d : c + QStringLiteral(" - ") + d, c);
        }
    }
    // The stored code is selected again after the refill; a code no longer listed leaves no choice
    // shown.
    cbCategoria->setCurrentIndex(cbCategoria->findData(category_));
}

void TFiltroCategoria::userChoseCategory(int index)
{
    // No selection (index -1) counts as the empty code.
    const QString code = index < 0 ? QString() : cbCategoria->itemData(index).toString();
    if (code == category_)
        return;
    // On a refusal the widget goes back to the stored value with its signals blocked, so no second
    // change arrives here and nothing is signalled.
    if (CanChange && !CanChange()) {
        QSignalBlocker block(cbCategoria);
        cbCategoria->setCurrentIndex(cbCategoria->findData(category_));
        return;
    }
    category_ = code;
    emit categoryChanged(category_);
}

void TFiltroCategoria::userToggledPreferiti(bool on)
{
    if (on == preferiti_)
        return;
    if (CanChange && !CanChange()) {
        QSignalBlocker block(cbPreferiti);
        cbPreferiti->setChecked(preferiti_);
        return;
    }
    preferiti_ = on;
    emit preferitiChanged(on);
}
