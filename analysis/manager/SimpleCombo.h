#pragma once

#include <QWidget>

class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;

namespace pellaxis {

// Adds the entry to a list kept sorted without regard to letter case.
void addSorted(QListWidget& list, const QString& entry);

// A name field over a list that is always open: typing edits the name, choosing a list entry
// puts it into the field. The list keeps its entries sorted without regard to letter case.
class SimpleCombo : public QWidget
{
    Q_OBJECT

public:
    explicit SimpleCombo(QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QListWidget* list() const { return m_list; }

    // Puts the field's caption beside it and the list's caption beside the list.
    void setLabels(QLabel* nameLabel, QLabel* listLabel);

    QString text() const;
    // Sets the field's text (raising Change when it differs); the list selection is kept.
    void setText(const QString& text);
    // Empties the list (the text stays).
    void clear();
    // Adds an entry at its sorted place.
    void addItem(const QString& entry);
    int count() const;
    QString item(int row) const;
    // Whether the list holds an entry exactly equal to text (letter case counts).
    bool contains(const QString& text) const;
    // The selected entry's position, -1 when none.
    int listIndex() const;
    // Selects the entry (the field takes its text) and raises Click; -1 clears the selection.
    void setListIndex(int row);

Q_SIGNALS:
    // The text changed, typed or set.
    void changed();
    // A list entry was chosen.
    void clicked();
    // A list entry was double-clicked.
    void doubleClicked();

private:
    QLineEdit* m_edit;
    QListWidget* m_list;
    QGridLayout* m_layout;
    bool m_choosing = false;
};

} // namespace pellaxis
