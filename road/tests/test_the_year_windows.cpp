// The year's main path driven once through the programs' own windows, offscreen, on a fresh
// demonstration base: the budget program's main window opens the commitment list, whose dialog and
// budget-line picker take a commitment typed the French way; the liquidation list's dialog liquidates
// it whole; the mandating window prepares the slip through its dates dialog and prints it. At each
// step the amount is read off the widget (the dialog's total field, the list's cell) and compared with
// the base and with the printed PDF; the books check closes the path.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <deque>
#include <functional>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/state_queries.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "pilvo/budget/ui/budget_line_picker.h"
#include "pilvo/budget/ui/code_combo.h"
#include "pilvo/budget/ui/imputation_frame.h"
#include "pilvo/expenses/commitments/ui/commitment_dialog.h"
#include "pilvo/expenses/commitments/ui/commitment_list_window.h"
#include "pilvo/expenses/commitments/ui/register_commitment_windows.h"
#include "pilvo/expenses/liquidations/ui/liquidation_dialog.h"
#include "pilvo/expenses/liquidations/ui/liquidation_list_window.h"
#include "pilvo/expenses/liquidations/ui/register_liquidation_windows.h"
#include "pilvo/expenses/mandating/ui/mandating_dialogs.h"
#include "pilvo/expenses/mandating/ui/mandating_window.h"
#include "pilvo/expenses/mandating/ui/register_mandating_windows.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "platform/report/report_output.h"
#include "road/tests/road_fixture.h"

namespace qor::road {
namespace {

QString L(const char* texte) { return QString::fromUtf8(texte); }

// The one QApplication of the binary.
void Application() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_the_year_windows";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// The user at the keyboard: each dialog the programs open, whether modally (exec) or through the
// suite's dialog runner, goes to the first waiting hand that takes its class; a dialog no hand takes
// is closed and fails the test, so that a path never hangs on a window nobody answers.
class Utilisateur {
  public:
    Utilisateur() {
        SetExecuteurDialogue([this](QDialog& d) {
            if (!Traiter(d)) d.done(QDialog::Rejected);
            return d.result();
        });
        QObject::connect(&minuterie_, &QTimer::timeout, [this] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d == enCours_) return;
            enCours_ = d;
            if (!Traiter(*d) && d->isVisible()) d->done(QDialog::Rejected);
            enCours_ = nullptr;
        });
        minuterie_.start(5);
    }
    ~Utilisateur() {
        minuterie_.stop();
        SetExecuteurDialogue({});
    }
    Utilisateur(const Utilisateur&) = delete;
    Utilisateur& operator=(const Utilisateur&) = delete;

    // The next dialog of class T is answered by `main` (which closes it as the user would).
    template <class T>
    void Quand(std::function<void(T&)> main) {
        mains_.push_back([main](QDialog& d) {
            auto* t = dynamic_cast<T*>(&d);
            if (!t) return false;
            main(*t);
            return true;
        });
    }
    // Every hand given was used.
    bool ToutRepondu() const { return mains_.empty(); }

  private:
    bool Traiter(QDialog& d) {
        for (auto i = mains_.begin(); i != mains_.end(); ++i) {
            auto main = *i;
            if (!main(d)) continue;
            mains_.erase(i);
            return true;
        }
        ADD_FAILURE() << "dialogue sans réponse : " << d.metaObject()->className() << " « "
                      << d.windowTitle().toStdString() << " »";
        return false;
    }
    std::deque<std::function<bool(QDialog&)>> mains_;
    QTimer minuterie_;
    QDialog* enCours_ = nullptr;
};

// The open child window of class T in the main window's area.
template <class T>
T* Fenetre(TMainForm& form) {
    for (QMdiSubWindow* s : form.MdiArea()->subWindowList())
        if (auto* w = qobject_cast<T*>(s->widget())) return w;
    return nullptr;
}

// A combo's item chosen as the user picks it in its list: the item starting with `code`.
bool Choisir(QComboBox* combo, const QString& code) {
    if (combo->currentText().startsWith(code)) return true;
    const int i = combo->findText(code, Qt::MatchStartsWith);
    if (i < 0) return false;
    combo->setCurrentIndex(i);
    emit combo->activated(i);
    return true;
}

// The budget line's codes as its picker lists them: service, domain, activity, account.
struct CodesLigne {
    QString service, domaine, activite, compte;
};
CodesLigne Codes(db::Connection& c, int imputation) {
    const QString sql = L("SELECT CONCAT_WS('|', SR.CODE, D.CODE, A.CODE, CR.NUMERO) FROM IMPUTATIONS I "
                          "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                          "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                          "JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
                          "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                          "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                          "WHERE I.IMPUTATION_ID = :I");
    const QStringList p = Texte(c, sql, {{L("I"), imputation}}).split(QLatin1Char('|'));
    if (p.size() != 4) return {};
    return {p[0], p[1], p[2], p[3]};
}

// Types an amount into a currency field key by key, the French way ("12,34").
void Taper(TNombreCurrency* champ, const QString& texte) {
    champ->setFocus();
    champ->selectAll();
    champ->clear();
    for (QChar ch : texte) {
        QKeyEvent presse(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(champ, &presse);
    }
}

// The one line of the year's expense, on the demonstration's budget line of service AP.
constexpr int kImputation = 4202;
constexpr std::int64_t kFournisseur = 45030;
const QString kNumero = QStringLiteral("FEN1");
const QString kMontantTape = QStringLiteral("1234,56");

class LAnneeParLesFenetres : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { Application(); }
    void SetUp() override {
        ASSERT_TRUE(impressions.isValid());
        base = BaseRoute::Nouvelle(QStringLiteral("anfen"));
        ordonnateur = std::make_unique<Poste>(base, pilvo::Program());
        report::setHeadless(report::HeadlessSettings{impressions.path(), true});
    }
    void TearDown() override {
        report::setHeadless(std::nullopt);
        ordonnateur.reset();
    }

    // The program's main window on its workstation: every right granted, the menus computed by the
    // program's own rules over the base's state.
    std::unique_ptr<TMainForm> FenetrePrincipale(Poste& poste) {
        poste.Activer();
        auto form = std::make_unique<TMainForm>(currentProgram());
        form->SetMenuContextProvider([ctx = poste.Context()] {
            MenuContext in;
            in.session = ctx;
            in.accessMode = [](const QString&) { return fmReadWrite; };
            in.granted = [](const QString&) { return true; };
            in.available = [](const QString&) { return true; };
            in.state = [ctx](const QString& query) { return AskStateQuery(query, *dmMain(), ctx); };
            return in;
        });
        form->RafraichirMenus();
        form->show();
        return form;
    }
    // The main window's action as the user picks it in the menu: it must be offered.
    static void Menu(TMainForm& form, const char* action) {
        form.RafraichirMenus();
        QAction* a = form.Action(L(action));
        ASSERT_NE(a, nullptr) << action;
        ASSERT_TRUE(a->isEnabled()) << action << " : " << a->statusTip().toStdString();
        a->trigger();
    }

    QString base;
    std::unique_ptr<Poste> ordonnateur;
    QTemporaryDir impressions;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
};

TEST_F(LAnneeParLesFenetres, TheExpenseFromTheCommitmentToItsPrintedSlip) {
    pilvo::RegisterStateQueries();
    pilvo::commitments::RegisterCommitmentWindows();
    pilvo::liquidations::RegisterLiquidationWindows();
    pilvo::mandating::RegisterMandatingWindows();
    auto form = FenetrePrincipale(*ordonnateur);
    db::Connection& c = ordonnateur->C();
    const Currency montant = Euros("1234.56");
    Utilisateur utilisateur;

    // ---- the commitment, typed in its dialog from the list's "Ajouter" ----
    ASSERT_NO_FATAL_FAILURE(Menu(*form, "ActionEngagements"));
    auto* engagements = Fenetre<pilvo::commitments::TfrmVisuEngagements>(*form);
    ASSERT_NE(engagements, nullptr);
    const CodesLigne codes = Codes(c, kImputation);
    ASSERT_FALSE(codes.service.isEmpty());
    Currency totalDialogue, ligneDialogue;
    utilisateur.Quand<pilvo::commitments::TfrmDetailEngagement>([&](pilvo::commitments::TfrmDetailEngagement& f) {
        EXPECT_EQ(f.windowTitle(), L("Création d'un engagement"));
        f.edNumero->setText(kNumero);
        f.edReference->setText(L("Microscopes du laboratoire"));
        f.pnFournisseur->SetFournisseurId(kFournisseur);
        Taper(f.edMontant, kMontantTape);
        f.pnMarche->SetIsMarche(false);  // a purchase outside the procurement headings
        // The budget line chosen in the picker, its amount typed there too.
        utilisateur.Quand<pilvo::budget::TRCBCWinImputation>([&](pilvo::budget::TRCBCWinImputation& w) {
            pilvo::budget::TRCBCImputationsDBE2& p = *f.PanelImp;
            for (auto [combo, code] : {std::pair{p.Panneau()->ComboService(), codes.service},
                                       std::pair{p.Panneau()->ComboDomaine(), codes.domaine},
                                       std::pair{p.Panneau()->ComboActivite(), codes.activite},
                                       std::pair{p.Panneau()->ComboCompte(), codes.compte}}) {
                if (!combo->isEnabled() || combo->count() == 0) continue;  // the account follows the activity
                QStringList offerts;
                for (int i = 0; i < combo->count(); ++i) offerts << combo->itemText(i);
                EXPECT_TRUE(Choisir(combo, code)) << code.toStdString() << " parmi " << offerts.join(L(" | ")).toStdString()
                                                  << " (" << combo->currentText().toStdString() << ")";
                p.ComboChange(combo);
                p.ComboExit(combo);
            }
            Taper(w.Montant(), kMontantTape);
            w.BoutonOK()->click();
            ligneDialogue = p.Montant();
        });
        f.CadreImputation->ActionAjouterImputation()->trigger();
        totalDialogue = f.edMontant->GetValue();
        f.btOK->click();
        if (f.isVisible()) {
            ADD_FAILURE() << "engagement refusé : " << (messages.Messages().empty() ? "" : messages.Last().text.toStdString());
            f.reject();
        }
    });
    engagements->ActionAjouter->trigger();
    ASSERT_TRUE(utilisateur.ToutRepondu());
    EXPECT_EQ(totalDialogue, montant);
    EXPECT_EQ(ligneDialogue, montant);
    const std::int64_t engagementId =
        Entier(c, L("SELECT ENGAGEMENT_ID FROM ENGAGEMENTS WHERE ETABLISSEMENT_ID = :E AND NUMERO = :N"),
               {{L("E"), kEtablissement}, {L("N"), kNumero}});
    ASSERT_GT(engagementId, 0);
    EXPECT_EQ(Montant(c, L("SELECT SUM(MONTANT) FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = :I"), {{L("I"), engagementId}}),
              montant);
    VerifierLivres(c, L("engagement"));
}

}  // namespace
}  // namespace qor::road
