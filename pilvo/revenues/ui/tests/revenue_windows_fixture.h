#pragma once
// The base of the revenue windows' tests (internal revenues, mémoires, reductions): the small revenue
// budget, the program state, the message dialog scripted and the dialog runner let go after each
// test. A test adds its own rows in `Completer`.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <memory>

#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/list_window.h"
#include "pilvo/revenues/tests/revenues_fixture.h"
#include "pilvo/revenues/ui/print_options_dialogs.h"
#include "platform/report/report_output.h"

namespace qor::pilvo::revenues::testing {

inline void AppliFenetres() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "test_revenue_windows";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// The messages shown, their non-breaking spaces as plain ones.
inline QStringList Textes(const ScriptedMessageDialog& m) {
    QStringList l;
    for (const auto& s : m.Messages()) {
        QString t = s.text;
        for (const QChar c : {QChar(0x00A0), QChar(0x202F)}) t.replace(c, QLatin1Char(' '));
        l << t;
    }
    return l;
}

// While it lives, the prints go headless as PDF files into a folder of their own; `Texte` reads the
// latest back as text and empties the folder for the next print.
class ImpressionsCapturees {
  public:
    ImpressionsCapturees() { report::setHeadless(report::HeadlessSettings{dossier_.path(), true}); }
    ~ImpressionsCapturees() { report::setHeadless(std::nullopt); }
    ImpressionsCapturees(const ImpressionsCapturees&) = delete;
    ImpressionsCapturees& operator=(const ImpressionsCapturees&) = delete;
    QString Texte() {
        const QDir d(dossier_.path());
        const QStringList pdf = d.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
        if (pdf.isEmpty()) return QString();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), d.filePath(pdf.first()), QStringLiteral("-")});
        p.waitForFinished();
        for (const QString& f : d.entryList(QDir::Files)) QFile::remove(d.filePath(f));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

  private:
    QTemporaryDir dossier_;
};

class FenetresRecettes : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { AppliFenetres(); }
    void SetUp() override {
        CreerBudgetRecettes();
        Completer();
        state = std::make_unique<qor::testing::ProgramState>();
    }
    void TearDown() override {
        SetExecuteurDialogue({});
        state.reset();
    }
    virtual void Completer() {}

    std::unique_ptr<qor::testing::ProgramState> state;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

// What the mémoires' and the rectificatifs' window tests do alike.
// On the page "Documents" (`pages`' second), the node of this rank of the tree of states (-1 the root).
inline void ChoisirNoeud(QTabWidget& pages, QTreeWidget& etats, int rang) {
    pages.setCurrentIndex(1);
    QTreeWidgetItem* racine = etats.topLevelItem(0);
    ASSERT_NE(racine, nullptr);
    etats.setCurrentItem(rang < 0 ? racine : racine->child(rang));
}
// The PDF files a headless print left in `dossier`, by name.
inline QStringList FichiersPdf(const QTemporaryDir& dossier) {
    QStringList l;
    for (const QString& f : QDir(dossier.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        l << QDir(dossier.path()).filePath(f);
    return l;
}
// The paper dialogs of the editions answered with `n` copies.
inline void RepondreCopies(int n) {
    SetExecuteurDialogue([n](QDialog& d) {
        auto& p = dynamic_cast<TfrmPapierEntete&>(d);
        p.seExemplaires->setValue(n);
        p.btOk->click();
        return p.result();
    });
}
// The list's selection chosen as a user does, then the search value that starts with `texte` (none
// when empty).
inline void ChoisirSelection(TfrmModeleVisu& w, int selection, const QString& texte) {
    w.cbSelection->setCurrentIndex(selection);
    emit w.cbSelection->activated(selection);
    if (texte.isEmpty()) return;
    int i = -1;
    for (int k = 0; k < w.cbSearch->count(); ++k)
        if (w.cbSearch->itemText(k).startsWith(texte)) i = k;
    ASSERT_GE(i, 0) << texte.toStdString();
    w.cbSearch->setCurrentIndex(i);
    emit w.cbSearch->activated(i);
}

}  // namespace qor::pilvo::revenues::testing
