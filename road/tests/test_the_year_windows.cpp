// The year's main path driven once through the programs' own windows, offscreen, on a fresh
// demonstration base, each program started as it starts once connected (the login dialog, the
// establishment dialog, the session) and every window opened from its main window by its menu action.
// The budget program: a commitment typed the French way in its dialog and budget-line picker, its
// liquidation's dialog, the mandating window's run (its dates dialog) and printed slip, a revenue
// typed in its dialog and ordered on the printed revenue slip, the entries set sent from the
// transfers window. General accounting: the set received by its wizard, every waiting entry decided in
// the waiting entries' window, their validation wizard, the payments' reception wizard, the payments'
// validation wizard (its papers printed), the settlement wizard writing the SEPA file, the
// receivables' wizard taking the order, a cash receipt typed in its dialog and its line's dialog.
// At each step the amount is read off the widgets (a dialog's field, a list's or grid's cell, a
// window's total) and compared with the base and, where the step prints, with the PDF; the books
// check follows every step and the figures go to the log as a small table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <deque>
#include <functional>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/establishment_choice_window.h"
#include "framework/ui/login_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "framework/user.h"
#include "ledrin/budget_exchange/ui/entries_reception_wizard.h"
#include "ledrin/budget_exchange/ui/validation_wizard.h"
#include "ledrin/budget_exchange/ui/waiting_entries_window.h"
#include "ledrin/budget_exchange/ui/waiting_entry_details.h"
#include "ledrin/payments/ui/reception_wizard.h"
#include "ledrin/receipts/ui/receipt_detail_window.h"
#include "ledrin/receipts/ui/receipt_openers.h"
#include "ledrin/receipts/ui/receipts_window.h"
#include "ledrin/receivables/reception/ui/reception_wizard.h"
#include "ledrin/settlement/ui/settlement_window.h"
#include "ledrin/settlement/ui/settlement_wizard.h"
#include "ledrin/settlement/ui/validation_window.h"
#include "ledrin/settlement/ui/validation_wizard.h"
#include "ledrin/shell/ledrin_program.h"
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
#include "pilvo/orders/ui/slip_windows.h"
#include "pilvo/revenues/ui/register_revenue_windows.h"
#include "pilvo/revenues/ui/revenue_windows.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "pilvo/transfers/ui/entries_list_window.h"
#include "pilvo/transfers/ui/entries_transfer_window.h"
#include "pilvo/transfers/ui/register_transfer_windows.h"
#include "platform/report/report_output.h"
#include "road/support/expense_road.h"
#include "road/tests/road_fixture.h"

namespace qor::road {
namespace {

// The last message the scripted user was shown, or nothing.
std::string DernierMessage(const ScriptedMessageDialog& messages) {
    return messages.Messages().empty() ? std::string() : messages.Last().text.toStdString();
}

// A dialog still open after its OK refused what was typed: the refusal fails the test, the dialog closes.
void FermerSiRefuse(QDialog& dialogue, const ScriptedMessageDialog& messages, const char* quoi) {
    if (!dialogue.isVisible()) return;
    ADD_FAILURE() << quoi << " : " << DernierMessage(messages);
    dialogue.reject();
}

QString L(const char* texte) {
    return QString::fromUtf8(texte);
}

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
            if (!d || enCours_.contains(d)) return;
            enCours_.insert(d);
            if (!Traiter(*d) && d->isVisible()) d->done(QDialog::Rejected);
            enCours_.remove(d);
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
        mains_.push_back({[](QDialog& d) { return dynamic_cast<T*>(&d) != nullptr; },
                          [main](QDialog& d) { main(dynamic_cast<T&>(d)); }});
    }
    // Every dialog of class T is answered by `main` until `Oublier`.
    template <class T>
    void Toujours(std::function<void(T&)> main) {
        toujours_ = {[](QDialog& d) { return dynamic_cast<T*>(&d) != nullptr; },
                     [main](QDialog& d) { main(dynamic_cast<T&>(d)); }};
    }
    void Oublier() { toujours_ = {}; }
    // Every hand given was used.
    bool ToutRepondu() const { return mains_.empty(); }

  private:
    struct Main {
        std::function<bool(QDialog&)> prend;
        std::function<void(QDialog&)> repond;
    };
    // What a hand's step raises is the test's failure, never an exception through Qt's event loop.
    static void Repondre(const Main& main, QDialog& d) {
        try {
            main.repond(d);
        } catch (const std::exception& e) {
            ADD_FAILURE() << d.metaObject()->className() << " : " << e.what();
            d.done(QDialog::Rejected);
        }
    }
    // The hand leaves the queue before it answers: the dialogs it opens meanwhile find the next ones.
    bool Traiter(QDialog& d) {
        if (toujours_.prend && toujours_.prend(d)) {
            const Main main = toujours_;
            Repondre(main, d);
            return true;
        }
        for (auto i = mains_.begin(); i != mains_.end(); ++i) {
            if (!i->prend(d)) continue;
            const Main main = *i;
            mains_.erase(i);
            Repondre(main, d);
            return true;
        }
        ADD_FAILURE() << "dialogue sans réponse : " << d.metaObject()->className() << " « "
                      << d.windowTitle().toStdString() << " »";
        return false;
    }
    std::deque<Main> mains_;
    Main toujours_;
    QTimer minuterie_;
    QSet<QDialog*> enCours_;  // the dialogs being answered (their hands may open others)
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
    const QString sql =
        L("SELECT CONCAT_WS('|', SR.CODE, COALESCE(D.CODE, ''), COALESCE(A.CODE, ''), CR.NUMERO) FROM "
          "IMPUTATIONS I "
          "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
          "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
          "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = "
          "I.ACTIVITE_ID "
          "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
          "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
          "WHERE I.IMPUTATION_ID = :I");
    const QStringList p = Texte(c, sql, {{L("I"), imputation}}).split(QLatin1Char('|'));
    if (p.size() != 4) return {};
    return {p[0], p[1], p[2], p[3]};
}

// Types an amount into a currency field key by key, the French way ("12,34").
void Taper(QLineEdit* champ, const QString& texte) {
    champ->setFocus();
    champ->selectAll();
    champ->clear();
    for (QChar ch : texte) {
        QKeyEvent presse(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(champ, &presse);
    }
}

// The budget line chosen in the picker the document's "Ajouter" opens, by its codes, its amount
// typed there too; what the picker held when OK was pressed goes to `lu`.
void ChoisirLigne(Utilisateur& utilisateur, pilvo::budget::TRCBCImputationsDBE2& p, const CodesLigne& codes,
                  const QString& montant, Currency* lu) {
    utilisateur.Quand<pilvo::budget::TRCBCWinImputation>(
        [&p, codes, montant, lu](pilvo::budget::TRCBCWinImputation& w) {
            for (auto [combo, code] : {std::pair{p.Panneau()->ComboService(), codes.service},
                                       std::pair{p.Panneau()->ComboDomaine(), codes.domaine},
                                       std::pair{p.Panneau()->ComboActivite(), codes.activite},
                                       std::pair{p.Panneau()->ComboCompte(), codes.compte}}) {
                if (!combo->isEnabled() || combo->count() == 0) continue;  // the account follows the activity
                QStringList offerts;
                for (int i = 0; i < combo->count(); ++i) offerts << combo->itemText(i);
                EXPECT_TRUE(Choisir(combo, code))
                    << code.toStdString() << " parmi " << offerts.join(L(" | ")).toStdString();
                p.ComboChange(combo);
                p.ComboExit(combo);
            }
            Taper(w.Montant(), montant);
            if (lu) *lu = p.Montant();
            w.BoutonOK()->click();
        });
}

// An amount as a widget shows it ("1 234,56", "1234.56 €"): the spaces and the currency sign left out.
Currency MontantAffiche(QString texte) {
    texte.remove(QChar(0x20AC)).remove(QChar(0x00A0)).remove(QChar(0x202F)).remove(QLatin1Char(' '));
    const auto m = Currency::parseDecimal(texte);
    return m ? *m : Currency::fromUnits(-999999);
}

// The titles of a grid's columns, for a failure's message.
QString Titres(const QAbstractItemModel& m) {
    QStringList t;
    for (int c = 0; c < m.columnCount(); ++c) t << m.headerData(c, Qt::Horizontal).toString().trimmed();
    return t.join(QLatin1String(" | "));
}
int Colonne(const QAbstractItemModel& m, const QString& titre) {
    for (int c = 0; c < m.columnCount(); ++c)
        if (m.headerData(c, Qt::Horizontal).toString().trimmed() == titre) return c;
    return -1;
}

// What a list shows in its column `titre` on the row whose column `cle` shows `valeur`; empty
// when there is no such row (the failure names the columns).
QString Cellule(const QAbstractItemModel& m, const QString& cle, const QString& valeur,
                const QString& titre) {
    const int k = Colonne(m, cle), c = Colonne(m, titre);
    EXPECT_TRUE(k >= 0 && c >= 0) << "colonnes " << Titres(m).toStdString();
    if (k < 0 || c < 0) return {};
    for (int r = 0; r < m.rowCount(); ++r)
        if (m.index(r, k).data().toString().trimmed() == valeur) return m.index(r, c).data().toString();
    ADD_FAILURE() << "aucune ligne " << valeur.toStdString() << " sous " << cle.toStdString();
    return {};
}

// The row of a grid whose columns show the values; -1 when none does (a missing column fails).
int Rang(const QAbstractItemModel& m, const std::vector<std::pair<QString, QString>>& cles) {
    std::vector<std::pair<int, QString>> colonnes;
    for (const auto& [titre, valeur] : cles) {
        colonnes.emplace_back(Colonne(m, titre), valeur);
        if (colonnes.back().first < 0) {
            ADD_FAILURE() << "colonne " << titre.toStdString() << " absente de " << Titres(m).toStdString();
            return -1;
        }
    }
    for (int r = 0; r < m.rowCount(); ++r) {
        bool egale = true;
        for (const auto& [k, valeur] : colonnes)
            egale = egale && m.index(r, k).data().toString().trimmed() == valeur;
        if (egale) return r;
    }
    return -1;
}

// That row made the list's current one, as the user clicks it.
bool SelectionnerLigne(QTableView* grille, const std::vector<std::pair<QString, QString>>& cles) {
    const int r = Rang(*grille->model(), cles);
    if (r < 0) return false;
    grille->setCurrentIndex(grille->model()->index(r, Colonne(*grille->model(), cles.front().first)));
    return true;
}

// The amounts a line of the printed pages shows after `libelle` ("1 234.56" or "1 234,56"), on the
// first line that holds it; empty when none does.
std::vector<Currency> MontantsSurLigne(const QStringList& pages, const QString& libelle) {
    static const QRegularExpression nombre(
        QStringLiteral("(?<![\\d.,])\\d{1,3}(?:[ \\x{00A0}\\x{202F}]\\d{3})*[.,]\\d{2}(?![\\d])"));
    for (const QString& p : pages)
        for (const QString& ligne : p.split(QLatin1Char('\n'))) {
            const int i = ligne.indexOf(libelle);
            if (i < 0) continue;
            std::vector<Currency> l;
            for (auto it = nombre.globalMatch(ligne.mid(i + libelle.size())); it.hasNext();)
                l.push_back(MontantAffiche(it.next().captured().replace(QLatin1Char(','), QLatin1Char('.'))));
            return l;
        }
    return {};
}
// Every amount the printed pages show, wherever it is.
std::vector<Currency> MontantsImprimes(const QStringList& pages) {
    std::vector<Currency> tous;
    for (const QString& p : pages)
        for (const QString& ligne : p.split(QLatin1Char('\n'))) {
            const auto l = MontantsSurLigne({ligne}, QString());
            tous.insert(tous.end(), l.begin(), l.end());
        }
    return tous;
}
bool Imprime(const QStringList& pages, Currency montant) {
    const auto l = MontantsImprimes(pages);
    return std::find(l.begin(), l.end(), montant) != l.end();
}

Currency PremierMontant(const QStringList& pages, const QString& libelle) {
    const auto l = MontantsSurLigne(pages, libelle);
    EXPECT_FALSE(l.empty()) << "« " << libelle.toStdString() << " » absent de l'impression :\n"
                            << pages.join(QLatin1Char('\n')).toStdString();
    return l.empty() ? Currency::fromUnits(-999999) : l.front();
}

// The pages of the PDFs the headless printer wrote into `dossier` since `avant` was listed.
QStringList PdfsDepuis(const QString& dossier, const QStringList& avant) {
    QStringList pages;
    for (const QString& f : QDir(dossier).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        if (!avant.contains(f)) pages += PagesPdf(QDir(dossier).filePath(f));
    return pages;
}
QStringList Pdfs(const QString& dossier) {
    return QDir(dossier).entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

// The one line of the year's expense, on the demonstration's budget line of service AP.
constexpr int kImputation = 4202;
constexpr std::int64_t kFournisseur = 45030;
const QString kNumero = QStringLiteral("FEN1");
const QString kMontantTape = QStringLiteral("1234,56");
// The year's revenue, on the demonstration's revenue line (service 5, account 7411).
constexpr int kImputationRecette = 4209;
const QString kDebiteur = QStringLiteral("THEATRE DU MARAIS");
const QString kRecetteTapee = QStringLiteral("1275,40");

class LAnneeParLesFenetres : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { Application(); }
    void SetUp() override {
        ASSERT_TRUE(impressions.isValid() && transfert.isValid());
        base = BaseRoute::Nouvelle(QStringLiteral("anfen"));
        ordonnateur = std::make_unique<Poste>(base, pilvo::Program());
        report::setHeadless(report::HeadlessSettings{impressions.path(), true});
    }
    void TearDown() override {
        report::setHeadless(std::nullopt);
        comptable.reset();
        ordonnateur.reset();
        LibererUtilisateurCourant();
        ExerciceCourant = false;
    }

    // The program's main window on its workstation, started as the program starts it once connected:
    // the user logs in through the login dialog, the session loads the currency settings and the
    // establishments he may reach, and he chooses the agency in the establishment dialog; the menus
    // then follow his profile's rights and the program's own rules. Null when a step refuses.
    std::unique_ptr<TMainForm> FenetrePrincipale(Poste& poste) {
        Demarrer(poste);
        auto form = std::make_unique<TMainForm>(currentProgram());
        utilisateur.Quand<TfrmConnexion>([](TfrmConnexion& d) {
            d.edUserName->setText(QStringLiteral("ADMIN"));
            d.edPassword->setText(QStringLiteral("admin"));
            d.btOK->click();
        });
        QString nom = poste.Dm().LireDernierUtilisateur(), motDePasse;
        if (TfrmConnexion::Demander(nom, motDePasse, form.get()) != mrOk || !UtilisateurCourant) {
            ADD_FAILURE() << "login refused: "
                          << DernierMessage(messages);
            return nullptr;
        }
        auto* session = new Session(*form, poste.Dm());  // owned by the window
        if (!session->ChargerEuro()) return nullptr;
        session->Initialiser();
        utilisateur.Quand<TfrmSelectEtab>([](TfrmSelectEtab& d) {
            d.cbListEtab->setCurrentIndex(d.cbListEtab->findText(kEtablissement, Qt::MatchStartsWith));
            d.btOK->click();
        });
        if (!session->ChoisirEtablissement()) {
            ADD_FAILURE() << "no establishment chosen: "
                          << DernierMessage(messages);
            return nullptr;
        }
        EXPECT_TRUE(utilisateur.ToutRepondu());
        EXPECT_EQ(EtablissementCourant->ETABLISSEMENT_ID, kEtablissement);
        DateTravail = kJour;
        form->show();
        return form;
    }
    // The workstation made the current one with what the program's start reads of the base's
    // constants (the year, the zone, the current exercise), on the road's working day.
    static void Demarrer(Poste& poste) {
        poste.Activer();
        poste.Dm().InitConstantes();
        DateTravail = kJour;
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
    std::unique_ptr<Poste> ordonnateur, comptable;
    QTemporaryDir impressions, transfert;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
    Utilisateur utilisateur;
};

TEST_F(LAnneeParLesFenetres, TheExpenseAndTheRevenueFromTheirEntryToTheirSettlementAndReceipt) {
    pilvo::RegisterStateQueries();
    pilvo::commitments::RegisterCommitmentWindows();
    pilvo::liquidations::RegisterLiquidationWindows();
    pilvo::mandating::RegisterMandatingWindows();
    auto form = FenetrePrincipale(*ordonnateur);
    ASSERT_NE(form, nullptr);
    db::Connection& c = ordonnateur->C();
    const Currency montant = Euros("1234.56");
    Etape figures(L("l'année par les fenêtres"));

    // ---- the commitment, typed in its dialog from the list's "Ajouter" ----
    ASSERT_NO_FATAL_FAILURE(Menu(*form, "ActionEngagements"));
    auto* engagements = Fenetre<pilvo::commitments::TfrmVisuEngagements>(*form);
    ASSERT_NE(engagements, nullptr);
    const CodesLigne codes = Codes(c, kImputation);
    ASSERT_FALSE(codes.service.isEmpty());
    Currency totalDialogue, ligneDialogue;
    utilisateur.Quand<pilvo::commitments::TfrmDetailEngagement>(
        [&](pilvo::commitments::TfrmDetailEngagement& f) {
            EXPECT_EQ(f.windowTitle(), L("Création d'un engagement"));
            f.edNumero->setText(kNumero);
            f.edReference->setText(L("Microscopes du laboratoire"));
            f.pnFournisseur->SetFournisseurId(kFournisseur);
            Taper(f.edMontant, kMontantTape);
            f.pnMarche->SetIsMarche(false);  // a purchase outside the procurement headings
            ChoisirLigne(utilisateur, *f.PanelImp, codes, kMontantTape, &ligneDialogue);
            f.CadreImputation->ActionAjouterImputation()->trigger();
            totalDialogue = f.edMontant->GetValue();
            f.btOK->click();
            FermerSiRefuse(f, messages, "engagement refusé");
        });
    engagements->ActionAjouter->trigger();
    ASSERT_TRUE(utilisateur.ToutRepondu());
    EXPECT_EQ(totalDialogue, montant);
    EXPECT_EQ(ligneDialogue, montant);
    const std::int64_t engagementId =
        Entier(c, L("SELECT ENGAGEMENT_ID FROM ENGAGEMENTS WHERE ETABLISSEMENT_ID = :E AND NUMERO = :N"),
               {{L("E"), kEtablissement}, {L("N"), kNumero}});
    ASSERT_GT(engagementId, 0);
    engagements->ActionActualiser->trigger();
    EXPECT_EQ(MontantAffiche(Cellule(*engagements->dsGrilleVisu, L("Numéro"), kNumero, L("Montant"))),
              montant);
    EXPECT_EQ(Montant(c, L("SELECT SUM(MONTANT) FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = :I"),
                      {{L("I"), engagementId}}),
              montant);
    VerifierLivres(c, L("engagement"));
    figures.Ajouter(L("engagement : dialogue (total, ligne) = liste = base"), totalDialogue);

    // ---- its liquidation, whole, from the liquidation list's dialog ----
    ASSERT_NO_FATAL_FAILURE(Menu(*form, "ActionLiquidations"));
    auto* liquidations = Fenetre<pilvo::liquidations::TfrmVisuLiquidations>(*form);
    ASSERT_NE(liquidations, nullptr);
    Currency montantLiquidation, montantEngagementLu;
    utilisateur.Quand<pilvo::liquidations::TfrmDetailLiquidation>(
        [&](pilvo::liquidations::TfrmDetailLiquidation& f) {
            EXPECT_EQ(f.windowTitle(), L("Création d'une liquidation"));
            f.rbAvec->setChecked(true);
            f.rbAvecClick();
            const int i = f.cbEngagement->findText(kNumero, Qt::MatchStartsWith);
            ASSERT_GE(i, 0) << "engagement absent de la liste du dialogue";
            f.cbEngagement->setCurrentIndex(i);
            f.ChoisirEngagement(i);
            montantEngagementLu = f.edMontantEngagement->GetValue();
            f.edReferences->setText(L("Facture FA-FEN-1"));
            // The invoice's amount typed; the commitment's line takes it whole.
            Taper(f.edMontant, kMontantTape);
            montantLiquidation = f.edMontant->GetValue();
            EXPECT_EQ(f.CadreImputation->Lignes().GetTotal(), montant);
            f.rbTotale->click();
            f.btOK->click();
            FermerSiRefuse(f, messages, "liquidation refusée");
        });
    liquidations->ActionAjouter->trigger();
    ASSERT_TRUE(utilisateur.ToutRepondu());
    EXPECT_EQ(montantEngagementLu, montant);
    EXPECT_EQ(montantLiquidation, montant);
    const std::int64_t liquidationId =
        Entier(c, L("SELECT MAX(LIQUIDATION_ID) FROM LIQUIDATIONS WHERE ENGAGEMENT_ID = :I"),
               {{L("I"), engagementId}});
    ASSERT_GT(liquidationId, 0);
    EXPECT_EQ(Montant(c, L("SELECT SUM(MONTANT) FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID = :I"),
                      {{L("I"), liquidationId}}),
              montant);
    EXPECT_EQ(Texte(c, L("SELECT LIQUIDATION_TOTALE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = :I"),
                    {{L("I"), engagementId}}),
              L("O"));
    VerifierLivres(c, L("liquidation"));
    figures.Ajouter(L("liquidation : dialogue = base"), montantLiquidation);

    // ---- the mandating run from the mandating window, its dates asked, and the slip printed ----
    ASSERT_NO_FATAL_FAILURE(Menu(*form, "ActionDepDocMandat"));
    auto* mandatement = Fenetre<pilvo::mandating::TfrmVisuMandatement>(*form);
    ASSERT_NE(mandatement, nullptr);
    mandatement->tvMaitre->setCurrentItem(mandatement->tvMaitre->topLevelItem(0)->child(0));
    ASSERT_TRUE(mandatement->ActionMandatement->isEnabled());
    utilisateur.Quand<pilvo::mandating::TfrmDateMandatement>([&](pilvo::mandating::TfrmDateMandatement& d) {
        // Only this day's liquidations: the demonstration's own wait for their own runs.
        d.edDateSaisieDeb->setDate(kJour);
        d.edDateSaisieFin->setDate(kJour);
        d.BoutonOK->click();
    });
    mandatement->ActionMandatement->trigger();
    ASSERT_TRUE(utilisateur.ToutRepondu());
    const std::int64_t bordereauId =
        Entier(c,
               L("SELECT M.BORDEREAU_ID FROM MANDATS M JOIN LIQUIDATIONS L ON L.MANDAT_ID = M.MANDAT_ID "
                 "WHERE L.LIQUIDATION_ID = :I"),
               {{L("I"), liquidationId}});
    ASSERT_GT(bordereauId, 0);
    EXPECT_EQ(
        Montant(c, L("SELECT SUM(MONTANT) FROM MANDATS WHERE BORDEREAU_ID = :B"), {{L("B"), bordereauId}}),
        montant);
    EXPECT_EQ(MontantAffiche(mandatement->lbTotal->text().remove(L("Total"))), montant)
        << mandatement->lbTotal->text().toStdString();
    utilisateur.Quand<pilvo::mandating::TfrmImpressionMandatement>(
        [&](pilvo::mandating::TfrmImpressionMandatement& d) {
            EXPECT_EQ(d.ItemIndex(), 0);  // "L'ensemble"
            d.accept();
        });
    ASSERT_TRUE(mandatement->ActionEdition->isEnabled());
    const QStringList avantBordereau = Pdfs(impressions.path());
    mandatement->ActionEditionExecute();
    ASSERT_TRUE(utilisateur.ToutRepondu());
    EXPECT_EQ(Texte(c, L("SELECT GROUP_CONCAT(DISTINCT EDITE) FROM MANDATS WHERE BORDEREAU_ID = :B"),
                    {{L("B"), bordereauId}}),
              L("O"));
    const QStringList pages = PdfsDepuis(impressions.path(), avantBordereau);
    ASSERT_FALSE(pages.isEmpty()) << "the slip was not printed";
    // The creditor's line, the mandate's total and the slip's journal line of the account.
    const QString creancier = Texte(c, L("SELECT RAISON_SOCIALE FROM FOURNISSEURS WHERE FOURNISSEUR_ID = :F"),
                                    {{L("F"), kFournisseur}});
    EXPECT_EQ(PremierMontant(pages, creancier.trimmed()), montant);
    EXPECT_EQ(PremierMontant(pages, L("TOTAL DU MANDAT")), montant);
    VerifierLivres(c, L("mandatement"));
    figures.Ajouter(L("bordereau de mandats : fenêtre = base = PDF"), montant);

    // ---- a revenue typed in its dialog, then ordered on a printed revenue slip ----
    pilvo::revenues::RegisterRevenueWindows();
    pilvo::orders::RegisterSlipWindows();
    const Currency recette = Euros("1275.40");
    ASSERT_NO_FATAL_FAILURE(Menu(*form, "ActionOrdreRecette"));
    auto* recettes = Fenetre<pilvo::revenues::TfrmVisuRecint>(*form);
    ASSERT_NE(recettes, nullptr);
    const CodesLigne codesRecette = Codes(c, kImputationRecette);
    ASSERT_FALSE(codesRecette.service.isEmpty());
    Currency ligneRecette;
    utilisateur.Quand<pilvo::revenues::TfrmDetailRecInt>([&](pilvo::revenues::TfrmDetailRecInt& r) {
        r.cbDebiteur->setCurrentText(kDebiteur);
        r.edReference->setText(L("Location de l'auditorium"));
        Taper(r.edMontant, kRecetteTapee);
        ChoisirLigne(utilisateur, *r.RCBCImp, codesRecette, kRecetteTapee, &ligneRecette);
        r.CadreImputation->ActionAjouterImputation()->trigger();
        EXPECT_EQ(r.CadreImputation->Lignes().GetTotal(), recette);
        r.btOk->click();
        FermerSiRefuse(r, messages, "recette refusée");
    });
    recettes->ActionAjouter->trigger();
    ASSERT_TRUE(utilisateur.ToutRepondu());
    EXPECT_EQ(ligneRecette, recette);
    const std::int64_t recetteId = Entier(c,
                                          L("SELECT MAX(RECETTE_SAISIE_ID) FROM RECETTES_SAISIES WHERE "
                                            "ETABLISSEMENT_ID = :E AND DEBITEUR = :D"),
                                          {{L("E"), kEtablissement}, {L("D"), kDebiteur}});
    ASSERT_GT(recetteId, 0);
    EXPECT_EQ(Montant(c, L("SELECT MONTANT FROM RECETTES_SAISIES WHERE RECETTE_SAISIE_ID = :R"),
                      {{L("R"), recetteId}}),
              recette);
    recettes->ActionActualiser->trigger();
    EXPECT_EQ(MontantAffiche(Cellule(*recettes->dsGrilleVisu, L("Débiteur"), kDebiteur, L("Montant"))),
              recette);

    ASSERT_NO_FATAL_FAILURE(Menu(*form, "ActionBordereauxRecette"));
    auto* bordereaux = Fenetre<pilvo::orders::TfrmVisuBordereauxRecette>(*form);
    ASSERT_NE(bordereaux, nullptr);
    bordereaux->RefreshDataDocuments(-2);
    bordereaux->tvMaitre->setCurrentItem(bordereaux->tvMaitre->topLevelItem(0)->child(0));
    ASSERT_TRUE(bordereaux->ActionEditionBordereau->isEnabled());
    const QStringList avantRecettes = Pdfs(impressions.path());
    bordereaux->EditionBordereau();
    const std::int64_t ordreId = Entier(
        c, L("SELECT COALESCE(ORDRE_RECETTES_ID, 0) FROM RECETTES_SAISIES WHERE RECETTE_SAISIE_ID = :R"),
        {{L("R"), recetteId}});
    ASSERT_GT(ordreId, 0) << "the revenue is on no order";
    EXPECT_EQ(Montant(c, L("SELECT MONTANT FROM ORDRES_RECETTES WHERE ORDRE_RECETTES_ID = :O"),
                      {{L("O"), ordreId}}),
              recette);
    const Currency totalBordereau = Montant(c,
                                            L("SELECT SUM(O.MONTANT) FROM ORDRES_RECETTES O JOIN "
                                              "ORDRES_RECETTES X ON X.BORDEREAU_ID = O.BORDEREAU_ID "
                                              "WHERE X.ORDRE_RECETTES_ID = :O"),
                                            {{L("O"), ordreId}});
    EXPECT_EQ(MontantAffiche(bordereaux->lbTotal->text().remove(L("Total"))), totalBordereau)
        << bordereaux->lbTotal->text().toStdString();
    ASSERT_EQ(Pdfs(impressions.path()).size(), avantRecettes.size() + 1);
    const QStringList pagesRecettes = PdfsDepuis(impressions.path(), avantRecettes);
    EXPECT_EQ(PremierMontant(pagesRecettes, kDebiteur), recette);
    EXPECT_EQ(PremierMontant(pagesRecettes, L("TOTAL DU PRESENT BORDEREAU")), totalBordereau);
    VerifierLivres(c, L("ordre de recette"));
    figures.Ajouter(L("recette : dialogue = liste = ordre = PDF"), ligneRecette);
    figures.Ajouter(L("bordereau de recettes : fenêtre = base = PDF"), totalBordereau);

    // ---- the entries set sent from the transfers window into the transfer folder ----
    pilvo::transfers::RegisterTransferWindows();
    ASSERT_NO_FATAL_FAILURE(Menu(*form, "ActionTransfertEcritures"));
    auto* envois = Fenetre<pilvo::transfers::TfrmVisuTransfertEcritures>(*form);
    ASSERT_NE(envois, nullptr);
    const int numeroBordereau = static_cast<int>(
        Entier(c, L("SELECT NUMERO FROM BORDEREAUX WHERE BORDEREAU_ID = :B"), {{L("B"), bordereauId}}));
    const int numeroMandat = static_cast<int>(
        Entier(c, L("SELECT NUMERO FROM MANDATS WHERE BORDEREAU_ID = :B"), {{L("B"), bordereauId}}));
    utilisateur.Quand<pilvo::transfers::TfrmTransfertEcritures>(
        [&](pilvo::transfers::TfrmTransfertEcritures& d) {
            d.edRepertoire()->setText(transfert.path());
            d.btOKClick();
        });
    ASSERT_TRUE(envois->ActionTransferer()->isEnabled());
    envois->Transferer();
    ASSERT_TRUE(utilisateur.ToutRepondu());
    const QStringList zips = QDir(transfert.path()).entryList({L("*.ZIP")}, QDir::Files);
    ASSERT_EQ(zips.size(), 1) << QDir(transfert.path()).entryList().join(L(" ")).toStdString();
    EXPECT_EQ(messages.Last().text, PrepareMessageText(L("Transfert effectué avec succès.")));
    VerifierLivres(c, L("envoi des écritures"));
    form->FermerFenetres();
    form.reset();

    // ---- general accounting: the set received through its wizard ----
    comptable = std::make_unique<Poste>(base, ledrin::Program());
    db::Connection& g = comptable->C();
    ledrin::RegisterStateQueries();
    ledrin::budget_exchange::RegisterBudgetExchangeWindows();
    ledrin::budget_exchange::RegisterWaitingEntriesWindows();
    auto ledrinForm = FenetrePrincipale(*comptable);
    ASSERT_NE(ledrinForm, nullptr);
    utilisateur.Quand<ledrin::budget_exchange::TfrmAssistRecepEcritures>(
        [&](ledrin::budget_exchange::TfrmAssistRecepEcritures& w) {
            w.edDossier->setText(transfert.path());
            w.btNextClick();
            ASSERT_EQ(w.pcReception->currentIndex(), 1)
                << DernierMessage(messages);
            w.btNextClick();
            ASSERT_EQ(w.pcReception->currentIndex(), 2);
            w.btEndClick();
            EXPECT_EQ(w.pcReception->currentIndex(), 3)
                << DernierMessage(messages);
            w.done(QDialog::Accepted);
        });
    ASSERT_NO_FATAL_FAILURE(Menu(*ledrinForm, "ActionEcrAutoReception"));
    ASSERT_TRUE(utilisateur.ToutRepondu());
    const db::NamedValues mandatRecu{{L("B"), QString::number(numeroBordereau)},
                                     {L("N"), QString::number(numeroMandat)}};
    EXPECT_EQ(Montant(g,
                      L("SELECT SUM(MONTANT) FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MD' AND BORD = :B "
                        "AND NORD = :N"),
                      mandatRecu),
              montant);
    const db::NamedValues ordreRecu{{L("O"), ordreId}};
    const QString ordreNumero =
        Texte(c,
              L("SELECT CONCAT(B.NUMERO, '|', O.NUMERO) FROM ORDRES_RECETTES O JOIN BORDEREAUX B "
                "ON B.BORDEREAU_ID = O.BORDEREAU_ID WHERE O.ORDRE_RECETTES_ID = :O"),
              ordreRecu);
    const QString bordereauRecettes = ordreNumero.section(QLatin1Char('|'), 0, 0);
    const QString numeroOrdre = ordreNumero.section(QLatin1Char('|'), 1, 1);
    const db::NamedValues recetteRecue{{L("B"), bordereauRecettes}, {L("N"), numeroOrdre}};
    EXPECT_EQ(Montant(g,
                      L("SELECT SUM(MONTANT) FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'RC' AND BORD = :B "
                        "AND NORD = :N"),
                      recetteRecue),
              recette);
    VerifierLivres(g, L("réception des écritures"));

    // ---- each received document confirmed in the waiting entries' window, then the validation wizard ----
    ASSERT_NO_FATAL_FAILURE(Menu(*ledrinForm, "ActionEcrAutoEnAttente"));
    auto* attente = Fenetre<ledrin::budget_exchange::TfrmVisuEcritureAttente>(*ledrinForm);
    ASSERT_NE(attente, nullptr);
    std::vector<std::pair<Currency, Currency>> confirmes;  // what the list and the entry's window showed
    // A combo the reception left without choice takes what it proposes first, as the accountant does.
    const auto proposer = [](QComboBox* combo) {
        if (!combo || !combo->isEnabled() || combo->count() == 0 ||
            ledrin::budget_exchange::TfrmDetailEcritureAttente::ComboSelectionne(combo))
            return;
        combo->setCurrentIndex(-1);
        combo->setCurrentIndex(0);
    };
    const auto confirmer = [&](const QString& ecrcod, const QString& piece, const QString& bordereau,
                               const QString& numero) {
        for (int i = 0; i < attente->pcVisuOnglet->count(); ++i) {
            attente->pcVisuOnglet->setCurrentIndex(i);
            if (attente->EcrcodCourant() == ecrcod) break;
        }
        ASSERT_EQ(attente->EcrcodCourant(), ecrcod);
        ASSERT_TRUE(
            SelectionnerLigne(attente->DBGrid_VisuListe, {{L("Bordereau"), bordereau}, {piece, numero}}))
            << ecrcod.toStdString() << " " << bordereau.toStdString() << "/" << numero.toStdString();
        const Currency liste =
            MontantAffiche(attente->DBGrid_VisuListe->currentIndex()
                               .siblingAtColumn(Colonne(*attente->DBGrid_VisuListe->model(), L("Montant")))
                               .data()
                               .toString());
        Currency fiche;
        utilisateur.Quand<ledrin::budget_exchange::TfrmDetailEcritureAttente>(
            [&](ledrin::budget_exchange::TfrmDetailEcritureAttente& d) {
                fiche = MontantAffiche(d.lbMontant->text());
                proposer(d.cbNature);
                proposer(d.cbLiaison);
                if (auto* m = dynamic_cast<ledrin::budget_exchange::TfrmDetailEcritureMandatement*>(&d))
                    proposer(m->cbPaiement);
                d.BoutonOKClick();
                if (d.result() != mrOk)
                    ADD_FAILURE() << "écriture non confirmée : "
                                  << DernierMessage(messages);
            });
        attente->ActionModifier->trigger();
        ASSERT_TRUE(utilisateur.ToutRepondu());
        confirmes.push_back({liste, fiche});
    };
    ASSERT_NO_FATAL_FAILURE(
        confirmer(L("MD"), L("Mandat"), QString::number(numeroBordereau), QString::number(numeroMandat)));
    ASSERT_NO_FATAL_FAILURE(confirmer(L("RC"), L("Ordre"), bordereauRecettes, numeroOrdre));
    ASSERT_EQ(confirmes.size(), 2u);
    EXPECT_EQ(confirmes[0].first, montant);
    EXPECT_EQ(confirmes[0].second, montant);
    EXPECT_EQ(confirmes[1].first, recette);
    EXPECT_EQ(confirmes[1].second, recette);
    EXPECT_EQ(Texte(g,
                    L("SELECT ETAT_ECRITURE FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MD' AND BORD = :B "
                      "AND NORD = :N"),
                    mandatRecu),
              L("OK"));
    VerifierLivres(g, L("écritures confirmées"));
    figures.Ajouter(L("mandat reçu : liste = fiche = base"), confirmes[0].second);
    figures.Ajouter(L("ordre reçu : liste = fiche = base"), confirmes[1].second);
    // The validation waits for a decision on every entry waiting, the demonstration's own included:
    // the accountant walks each page from its first entry with "Suivant", confirming as received.
    QStringList refus;
    for (int i = 0; i < attente->pcVisuOnglet->count(); ++i) {
        attente->pcVisuOnglet->setCurrentIndex(i);
        if (attente->DBGrid_VisuListe->model()->rowCount() == 0) continue;
        attente->DBGrid_VisuListe->setCurrentIndex(attente->DBGrid_VisuListe->model()->index(0, 1));
        utilisateur.Toujours<ledrin::budget_exchange::TfrmDetailEcritureAttente>(
            [&](ledrin::budget_exchange::TfrmDetailEcritureAttente& d) {
                for (int n = 0; n < 100 && d.result() == 0; ++n) {
                    const auto avant = messages.Messages().size();
                    proposer(d.cbNature);
                    proposer(d.cbLiaison);
                    if (auto* m = dynamic_cast<ledrin::budget_exchange::TfrmDetailEcritureMandatement*>(&d))
                        proposer(m->cbPaiement);
                    d.btSuivantClick();
                    if (messages.Messages().size() > avant && d.result() == 0) {
                        refus << d.windowTitle() + L(" ") + d.lbReference->text() + L(" : ") +
                                     messages.Last().text;
                        d.done(QDialog::Rejected);
                    }
                }
            });
        attente->ActionModifier->trigger();
        utilisateur.Oublier();
    }
    EXPECT_TRUE(refus.isEmpty()) << refus.join(L("\n")).toStdString();
    utilisateur.Quand<ledrin::budget_exchange::TfrmAssistValidationEcritureAuto>(
        [&](ledrin::budget_exchange::TfrmAssistValidationEcritureAuto& w) {
            w.btNextClick();
            w.btEndClick();
            EXPECT_EQ(w.pcReception->currentIndex(), 2);
            EXPECT_TRUE(w.Succes());
            EXPECT_EQ(w.lbResultat->text(),
                      L("La validation des écritures automatiques est correctement effectuée"))
                << DernierMessage(messages);
            w.done(QDialog::Accepted);
        });
    ASSERT_NO_FATAL_FAILURE(Menu(*ledrinForm, "ActionEcrAutoValidation"));
    ASSERT_TRUE(utilisateur.ToutRepondu());
    for (const auto& [code, piece] : {std::pair{L("MD"), mandatRecu}, std::pair{L("RC"), recetteRecue}})
        EXPECT_EQ(
            Entier(
                g,
                L("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = :C AND BORD = :B AND NORD = :N "
                  "AND DATE_VALIDATION IS NOT NULL"),
                {piece[0], piece[1], {L("C"), code}}),
            1)
            << code.toStdString();
    VerifierLivres(g, L("validation des écritures"));

    // ---- the mandate's payment received through the payments' wizard ----
    ledrin::payments::RegisterPaymentReceptionWindows();
    const QString paiementDuMandat =
        L("SELECT COALESCE(SUM(MONTANT), 0) FROM LIGNES_PAIEMENTS WHERE PAIEMENT_ID IN (SELECT PAIEMENT_ID "
          "FROM "
          "OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MD' AND BORD = :B AND NORD = :N)");
    Currency totalAgence;
    utilisateur.Quand<ledrin::payments::TfrmAssistRecepPaiements>(
        [&](ledrin::payments::TfrmAssistRecepPaiements& w) {
            ASSERT_TRUE(w.rbInternes->isEnabled()) << "no internal payment to receive";
            w.rbInternes->click();
            for (int n = 0; n < 10 && w.pcReception->currentWidget() != w.TabSheet4Bis; ++n) {
                if (w.pcReception->currentWidget() == w.TabSheet2bis)
                    for (int i = 0; i < w.grEtablissements->rowCount(); ++i) {
                        const bool agence =
                            w.grEtablissements->item(i, 0)->text().trimmed() == kEtablissement;
                        w.grEtablissements->item(i, 0)->setCheckState(agence ? Qt::Checked : Qt::Unchecked);
                        if (agence) totalAgence = MontantAffiche(w.grEtablissements->item(i, 2)->text());
                    }
                const int page = w.pcReception->currentIndex();
                if (w.btEnd->isVisible() && w.btEnd->isEnabled())
                    w.btEndClick();
                else
                    w.btNextClick();
                if (w.pcReception->currentIndex() == page) {
                    ADD_FAILURE() << "page " << page << " : "
                                  << DernierMessage(messages);
                    break;
                }
            }
            EXPECT_EQ(w.pcReception->currentWidget(), w.TabSheet4Bis);
            w.done(QDialog::Accepted);
        });
    // The demonstration's own payments still wait for their validation: the user goes on.
    messages.QueueAnswer(mrYes);
    ASSERT_NO_FATAL_FAILURE(Menu(*ledrinForm, "ActionReceptionPaiements"));
    ASSERT_TRUE(utilisateur.ToutRepondu());
    EXPECT_EQ(Montant(g, paiementDuMandat, mandatRecu), montant);
    EXPECT_GE(totalAgence, montant);
    VerifierLivres(g, L("réception des paiements"));

    // ---- the payment validated from the validation window's wizard, its papers printed ----
    // The supplier is known to the bank by its RIB only: its payee gets the supplier's IBAN and BIC,
    // and the payment account pays by file, as the accountant sets them before a SEPA settlement.
    // The demonstration's own mandates, decided and validated with the year's, are paid in the same run.
    for (const QString& b :
         Texte(g, L("SELECT GROUP_CONCAT(DISTINCT BORD) FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MD' "
                    "AND DATE_VALIDATION IS NOT NULL"))
             .split(QLatin1Char(','), Qt::SkipEmptyParts))
        CompleterIbanBeneficiaires(*comptable, b.trimmed().toInt());
    ParametrerReglementSepa(*comptable);
    ledrin::settlement::RegisterSettlementWindows();
    ASSERT_NO_FATAL_FAILURE(Menu(*ledrinForm, "ActionValidationPaiements"));
    auto* validation = Fenetre<ledrin::settlement::TfrmVisuValidPaiements>(*ledrinForm);
    ASSERT_NE(validation, nullptr);
    bool valide = false;
    utilisateur.Quand<ledrin::settlement::TfrmAssistValidationPaiements>(
        [&](ledrin::settlement::TfrmAssistValidationPaiements& w) {
            for (int n = 0; n < 12 && w.pcReception->currentIndex() < 5; ++n) {
                const int page = w.pcReception->currentIndex();
                if (page == 1 && !w.btNext->isEnabled()) w.btEditModificationsClick();
                if (page == 2 && !w.btNext->isEnabled()) w.btEditCertificatsClick();
                if (page == 4)
                    w.btEndClick();
                else
                    w.Suivant();
                if (w.pcReception->currentIndex() == page) {
                    ADD_FAILURE() << "page " << page << " : "
                                  << DernierMessage(messages);
                    break;
                }
            }
            valide = w.Valide();
            w.done(QDialog::Accepted);
        });
    // "En attente": the payments to validate, the mandate's among them with its amount.
    QTreeWidgetItem* enAttente = validation->tvMaitre->topLevelItem(0)->child(0);
    validation->tvMaitre->setCurrentItem(enAttente);
    const QString paiementId =
        Texte(g,
              L("SELECT MIN(PAIEMENT_ID) FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MD' AND "
                "BORD = :B AND NORD = :N"),
              mandatRecu);
    EXPECT_EQ(MontantAffiche(Cellule(*validation->Grille(), L("Paiement_id"), paiementId, L("Montant"))),
              montant);
    messages.QueueAnswer(mrYes);  // whatever the validation asks first, the accountant goes on
    ASSERT_TRUE(validation->ActionValider->isEnabled());
    const QStringList avantValidation = Pdfs(impressions.path());
    validation->ActionValider->trigger();
    ASSERT_TRUE(utilisateur.ToutRepondu());
    // The accountant's certificates printed on the way name the mandate's amount.
    const QStringList certificats = PdfsDepuis(impressions.path(), avantValidation);
    EXPECT_TRUE(Imprime(certificats, montant)) << certificats.join(L("\n")).toStdString();
    EXPECT_TRUE(valide) << DernierMessage(messages);
    const QString paiementValide =
        L("SELECT COALESCE(SUM(MONTANT), 0) FROM LIGNES_PAIEMENTS WHERE DATE_VALIDATION IS NOT NULL AND "
          "PAIEMENT_ID IN "
          "(SELECT PAIEMENT_ID FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MD' AND BORD = :B AND NORD = :N)");
    EXPECT_EQ(Montant(g, paiementValide, mandatRecu), montant);
    VerifierLivres(g, L("validation des paiements"));
    figures.Ajouter(L("paiement : grille = base = certificat"), montant);

    // ---- the settlement by its wizard, writing the SEPA file ----
    ASSERT_NO_FATAL_FAILURE(Menu(*ledrinForm, "ActionReglement"));
    auto* reglements = Fenetre<ledrin::settlement::TfrmVisuReglement>(*ledrinForm);
    ASSERT_NE(reglements, nullptr);
    reglements->Rafraichir(kEtablissement, -1);
    ASSERT_NE(reglements->tvMaitre->currentItem(), nullptr);
    ASSERT_TRUE(reglements->ActionEffectuerReglement->isEnabled());
    const Currency aRegler = MontantAffiche(reglements->lbValeurTotal->text());
    QTemporaryDir banque;
    ASSERT_TRUE(banque.isValid());
    QString resultat;
    utilisateur.Quand<ledrin::settlement::TfrmAssistReglement>(
        [&](ledrin::settlement::TfrmAssistReglement& w) {
            w.Suivant();
            ASSERT_EQ(w.pcReception->currentIndex(), 1)
                << DernierMessage(messages);
            w.dtpReglement->setDate(kJour.addDays(1));
            w.edRepertoire->setText(banque.path());
            w.Suivant();
            ASSERT_EQ(w.pcReception->currentIndex(), 2)
                << DernierMessage(messages) << " / "
                << w.lbResultat->text().toStdString();
            w.btEditerClick();
            ASSERT_TRUE(w.btEnd->isEnabled());
            w.btEndClick();
            resultat = w.lbResultat->text();
            w.done(QDialog::Accepted);
        });
    const QStringList avantReglement = Pdfs(impressions.path());
    reglements->ActionEffectuerReglementExecute();
    ASSERT_TRUE(utilisateur.ToutRepondu());
    EXPECT_EQ(resultat, L("Le règlement est correctement effectué"))
        << DernierMessage(messages);
    const std::int64_t reglementId = Entier(
        g,
        L("SELECT MAX(REGLEMENT_ID) FROM LIGNES_PAIEMENTS WHERE PAIEMENT_ID IN (SELECT PAIEMENT_ID FROM "
          "OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MD' AND BORD = :B AND NORD = :N)"),
        mandatRecu);
    ASSERT_GT(reglementId, 0) << "the mandate's payment was not settled";
    const Currency regle =
        Montant(g, L("SELECT COALESCE(SUM(MONTANT), 0) FROM LIGNES_PAIEMENTS WHERE REGLEMENT_ID = :R"),
                {{L("R"), reglementId}});
    EXPECT_EQ(aRegler, regle) << "the window's total to settle is what the settlement paid";
    // The settlement's documents: the file's slip adds up to what was settled, the mandate's line on it.
    const QStringList documents = PdfsDepuis(impressions.path(), avantReglement);
    EXPECT_TRUE(Imprime(documents, regle)) << documents.join(L("\n")).toStdString();
    EXPECT_TRUE(Imprime(documents, montant));
    EXPECT_GE(regle, montant);
    const QStringList fichiers = QDir(banque.path()).entryList(QDir::Files);
    ASSERT_EQ(fichiers.size(), 1) << fichiers.join(L(" ")).toStdString();
    QFile sepa(QDir(banque.path()).filePath(fichiers.front()));
    ASSERT_TRUE(sepa.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(sepa.readAll());
    const QRegularExpressionMatch ctrl = QRegularExpression(L("<CtrlSum>([0-9.]+)</CtrlSum>")).match(xml);
    ASSERT_TRUE(ctrl.hasMatch()) << "no control sum in the transfer file";
    EXPECT_EQ(MontantAffiche(ctrl.captured(1)), regle);
    EXPECT_TRUE(xml.contains(L("<InstdAmt Ccy=\"EUR\">") + montant.toString(2) + L("</InstdAmt>")))
        << "the mandate's transfer in the file";
    VerifierLivres(g, L("règlement"));
    figures.Ajouter(L("règlement : fenêtre = lignes réglées = CtrlSum = documents"), regle);

    // ---- the revenue order received as a receivable through the receivables' wizard ----
    ledrin::receivables_reception::RegisterReceptionWindows();
    using ledrin::receivables_reception::TfrmAssistReceptionCreances;
    const std::int64_t operationRecette =
        Entier(g,
               L("SELECT OPERATION_BUDGETAIRE_ID FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'RC' AND BORD = "
                 ":B AND NORD = :N"),
               recetteRecue);
    ASSERT_GT(operationRecette, 0);
    Currency ordreGrille;
    utilisateur.Quand<TfrmAssistReceptionCreances>([&](TfrmAssistReceptionCreances& w) {
        w.rbGenres[1]->setChecked(true);  // "Recettes"
        for (int n = 0; n < 14 && w.pcReception->currentIndex() != TfrmAssistReceptionCreances::PageFin;
             ++n) {
            const int page = w.pcReception->currentIndex();
            switch (page) {
                case TfrmAssistReceptionCreances::PageEtablissement:
                    Choisir(w.cbEtablissement, kEtablissement);
                    break;
                case TfrmAssistReceptionCreances::PageOrdres: {
                    // Only the year's order: the demonstration's others stay for later.
                    w.SelectionnerTout(false);
                    const int r = Rang(*w.grOrdres->model(),
                                       {{L("Bordereau"), bordereauRecettes}, {L("Ordre"), numeroOrdre}});
                    ASSERT_GE(r, 0) << "the order is not offered to the reception";
                    w.BasculerOrdre(r);
                    ordreGrille = MontantAffiche(
                        w.grOrdres->item(r, Colonne(*w.grOrdres->model(), L("Montant")))->text());
                    break;
                }
                case TfrmAssistReceptionCreances::PageExistantes:
                    if (!w.btNext->isEnabled()) w.btExisteDeja->click();
                    break;
                case TfrmAssistReceptionCreances::PageAutres:
                    if (!w.btNext->isEnabled()) w.btAutresElements->click();
                    break;
                case TfrmAssistReceptionCreances::PageEtat:
                    if (!w.btNext->isEnabled()) w.btEtatCreances->click();
                    break;
                case TfrmAssistReceptionCreances::PageTropPercus:
                    if (!w.btNext->isEnabled()) w.btTropPercus->click();
                    break;
                default:
                    break;
            }
            if (page == TfrmAssistReceptionCreances::PageTerminer)
                w.btEndClick();
            else
                w.btNextClick();
            if (w.pcReception->currentIndex() == page) {
                ADD_FAILURE() << "page " << page << " : "
                              << DernierMessage(messages);
                break;
            }
        }
        EXPECT_EQ(w.pcReception->currentIndex(), TfrmAssistReceptionCreances::PageFin);
        w.done(QDialog::Accepted);
    });
    ASSERT_NO_FATAL_FAILURE(Menu(*ledrinForm, "ActionCreancesReception"));
    ASSERT_TRUE(utilisateur.ToutRepondu());
    EXPECT_EQ(ordreGrille, recette);
    const std::int64_t creanceId =
        Entier(g, L("SELECT COALESCE(MAX(CREANCE_ID), 0) FROM CREANCES WHERE OPERATION_BUDGETAIRE_ID = :O"),
               {{L("O"), operationRecette}});
    ASSERT_GT(creanceId, 0) << "no receivable for the order";
    EXPECT_EQ(
        Montant(g, L("SELECT MONTANT_TOTAL FROM VERSIONS_CREANCES WHERE CREANCE_ID = :C AND ARCHIVE = 'N'"),
                {{L("C"), creanceId}}),
        recette);
    VerifierLivres(g, L("réception des créances"));
    figures.Ajouter(L("créance : grille de l'assistant = base"), ordreGrille);

    // ---- the receivable collected in cash by a receipt typed in its dialog ----
    ledrin::receipts::RegisterReceiptWindows();
    ASSERT_NO_FATAL_FAILURE(Menu(*ledrinForm, "ActionEncaissementsSaisie"));
    auto* encaissements = Fenetre<ledrin::receipts::TfrmVisuEncaissementsSaisie>(*ledrinForm);
    ASSERT_NE(encaissements, nullptr);
    const QString numeroCreance =
        Texte(g, L("SELECT NUMERO FROM CREANCES WHERE CREANCE_ID = :C"), {{L("C"), creanceId}});
    Currency resteLu, ligneLue, totalLignes;
    utilisateur.Quand<ledrin::receipts::TfrmDetailEncaissement>(
        [&](ledrin::receipts::TfrmDetailEncaissement& r) {
            Taper(r.nbcMontant, kRecetteTapee);
            r.cbTireur->setEditText(kDebiteur);
            EXPECT_TRUE(Choisir(r.cbEtablissement, kEtablissement));
            EXPECT_TRUE(Choisir(r.cbComptePaiement, L("5311"))) << "the agency's cash account";
            utilisateur.Quand<ledrin::receipts::TfrmDetailLigneEncaissement>(
                [&](ledrin::receipts::TfrmDetailLigneEncaissement& l) {
                    l.rbAvecCreance->click();
                    EXPECT_TRUE(Choisir(l.cbCreance, numeroCreance)) << numeroCreance.toStdString();
                    resteLu = l.nbcResteARealiser->Value();
                    ligneLue = l.nbcMontant->Value();
                    l.btOK->click();
                    if (l.result() != QDialog::Accepted) {
                        ADD_FAILURE()
                            << "ligne refusée : "
                            << DernierMessage(messages);
                        l.done(QDialog::Rejected);
                    }
                });
            r.btAjouter->click();
            totalLignes = Currency();
            const int k = Colonne(*r.lvLignes->model(), L("Montant"));
            EXPECT_GE(k, 0) << Titres(*r.lvLignes->model()).toStdString();
            for (int i = 0; k >= 0 && i < r.lvLignes->rowCount(); ++i)
                totalLignes += MontantAffiche(r.lvLignes->item(i, k)->text());
            r.btOK->click();
            if (r.result() != QDialog::Accepted) {
                ADD_FAILURE() << "encaissement refusé : "
                              << DernierMessage(messages);
                r.done(QDialog::Rejected);
            }
        });
    encaissements->ActionAjouter->trigger();
    ASSERT_TRUE(utilisateur.ToutRepondu());
    EXPECT_EQ(resteLu, recette);
    EXPECT_EQ(ligneLue, recette);
    EXPECT_EQ(totalLignes, recette);
    EXPECT_EQ(
        Montant(g, L("SELECT MONTANT_REALISE FROM CREANCES WHERE CREANCE_ID = :C"), {{L("C"), creanceId}}),
        recette);
    EXPECT_EQ(Entier(g, L("SELECT COUNT(*) FROM ENCAISSEMENTS_COMPTABLES WHERE MONTANT = :M AND TIREUR = :T"),
                     {{L("M"), recette.toString(2)}, {L("T"), kDebiteur}}),
              1);
    VerifierLivres(g, L("encaissement"));
    figures.Ajouter(L("encaissement : ligne = reste = total des lignes = réalisé"), ligneLue);
    figures.Ecrire();
}

}  // namespace
}  // namespace qor::road
