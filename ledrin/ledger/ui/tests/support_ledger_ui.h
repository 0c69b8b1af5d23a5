#pragma once
// What the ledger windows' tests share: a Qt application, a program-wide main data module and
// current establishment on the test base, the ledger fixtures, modal dialogs driven from a timer,
// and the text of a PDF.
#include <gtest/gtest.h>

#include "db/testing/printers.h"

#include <QApplication>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "framework/establishments.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "ledrin/ledger/tests/support_ledger.h"

// Readable texts in test failures.
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join('|').toStdString() << ']';
}
QT_END_NAMESPACE

namespace ledger_ui_test {

// The timers of QuandModal not fired yet (stopped when the test ends).
std::vector<QTimer*>& MinuteriesEnAttente();

QApplication& App();

// The program as the windows see it: dmMain() on the test base, the agency 0750001A (académie
// "Paris", town "LYON") as current establishment with its accounts, no entry.
class Programme {
  public:
    Programme();
    ~Programme();
    qor::TdmMain& dm() { return *dm_; }
    qor::ScriptedMessageDialog box;

  private:
    std::unique_ptr<qor::TdmMain> dm_;
    std::unique_ptr<qor::TEtablissement> session_;
    qor::ScopedMessageDialog scope_{box};
};

// Runs `action` on the next modal dialog of class T as soon as it is the active modal widget.
template <class T>
void QuandModal(std::function<void(T&)> action) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    MinuteriesEnAttente().push_back(timer);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            std::erase(MinuteriesEnAttente(), timer);
            timer->deleteLater();
            action(*d);
            // A dialog the test left open would hang it: close it and say so.
            if (d->isVisible()) {
                ADD_FAILURE() << "dialogue resté ouvert : " << d->windowTitle().toStdString();
                d->done(0);
            }
        }
    });
    timer->start();
}

// pdftotext -layout of the file.
QString TextePdf(const QString& path);

}  // namespace ledger_ui_test
