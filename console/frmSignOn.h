#pragma once

#include <QWidget>

class QLabel;

namespace corvanta {

class Corvanta1;

// The splash window shown while the console starts.
class frmSignOn : public QWidget
{
    Q_OBJECT

public:
    explicit frmSignOn(Corvanta1& module, QWidget* parent = nullptr);

    // Translates itself by [MAIN] LANGUAGE (NETDIR is not known yet), shows the product title and
    // the start-up text, and shows itself.
    void Form_Load();
    // The status line under the title.
    void setStatus(const QString& text);

    QLabel* Label4_26 = nullptr; // product title
    QLabel* Label1 = nullptr;    // status line

private:
    Corvanta1& m_module;
};

} // namespace corvanta
