#include "SimpleCombo.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace pellaxis {

SimpleCombo::SimpleCombo(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_list(new QListWidget(this)),
      m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setVerticalSpacing(0);
    m_layout->addWidget(m_edit, 0, 1);
    m_layout->addWidget(m_list, 1, 1);
    m_layout->setRowStretch(1, 1);
    m_layout->setColumnStretch(1, 1);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);

    connect(m_edit, &QLineEdit::textChanged, this, [this] {
        // A typed text leaves no entry chosen; a chosen entry set the text itself.
        if (!m_choosing)
            m_list->setCurrentRow(-1);
        Q_EMIT changed();
    });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { setListIndex(m_list->row(item)); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        // Keys that move through the list select, and so choose, the entry they reach. The list
        // taking the focus (Tab from the field) only makes an entry current without selecting
        // it, and leaves the typed name alone.
        const int row = m_list->currentRow();
        if (!m_choosing && row >= 0 && m_list->item(row)->isSelected() &&
            m_list->item(row)->text() != m_edit->text())
            setListIndex(row);
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { Q_EMIT doubleClicked(); });
}

void SimpleCombo::setLabels(QLabel* nameLabel, QLabel* listLabel)
{
    m_layout->setHorizontalSpacing(6);
    m_layout->addWidget(nameLabel, 0, 0);
    m_layout->addWidget(listLabel, 1, 0, Qt::AlignTop | Qt::AlignLeft);
    nameLabel->setBuddy(m_edit);
}

QString SimpleCombo::text() const
{
    return m_edit->text();
}

void SimpleCombo::setText(const QString& text)
{
    m_edit->setText(text);
}

void SimpleCombo::clear()
{
    m_choosing = true;
    m_list->clear();
    m_choosing = false;
}

void addSorted(QListWidget& list, const QString& entry)
{
    // The first place whose entry sorts after the new one; equal entries keep their order.
    int low = 0;
    int high = list.count();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (QString::compare(list.item(middle)->text(), entry, Qt::CaseInsensitive) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    list.insertItem(low, entry);
}

void SimpleCombo::addItem(const QString& entry)
{
    m_choosing = true;
    addSorted(*m_list, entry);
    m_choosing = false;
}

int SimpleCombo::count() const
{
    return m_list->count();
}

QString SimpleCombo::item(int row) const
{
    const QListWidgetItem* entry = m_list->item(row);
    return entry ? entry->text() : QString();
}

bool SimpleCombo::contains(const QString& text) const
{
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->text() == text)
            return true;
    return false;
}

int SimpleCombo::listIndex() const
{
    const QListWidgetItem* current = m_list->currentItem();
    return current && current->isSelected() ? m_list->currentRow() : -1;
}

void SimpleCombo::setListIndex(int row)
{
    m_choosing = true;
    if (row < 0 || row >= m_list->count()) {
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
        m_choosing = false;
        return;
    }
    m_list->setCurrentRow(row);
    m_list->scrollToItem(m_list->item(row));
    m_edit->setText(m_list->item(row)->text());
    m_choosing = false;
    Q_EMIT clicked();
}

} // namespace pellaxis
