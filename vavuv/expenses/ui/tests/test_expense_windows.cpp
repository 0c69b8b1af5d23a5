// The expense windows as the régisseur uses them, headless: the list opens the expense dialog, which
// opens the line and supplier dialogs; each dialog is filled and its buttons pressed by a script in
// place of the user. The checks of the dialogs as a table, the supplier's creation and its detail, a
// change by another workstation, the deletion and the print from the list, a read-only user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <functional>

#include "db/testing/books_balanced.h"
#include "framework/ui/tests/entry_abandon_check.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/entry_abandon.h"
#include "framework/ui/main_form.h"
#include "platform/report/report.h"
#include "vavuv/expenses/tests/support_depenses.h"
#include "vavuv/closing/ui/day_validation_wizard.h"
#include "vavuv/expenses/ui/expense_windows.h"
#include "vavuv/shell/start_checks.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

using namespace depenses_test;
using namespace qor::vavuv::expenses;

namespace {

class Application : public ::testing::Environment {
  public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char nom_[5] = "test";
    char* argv_[2] = {nom_, nullptr};
    std::unique_ptr<QApplication> app_;
};
const auto* const application = ::testing::AddGlobalTestEnvironment(new Application);

Currency M(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// The dialogs the windows open, each handed in turn to the next script of the queue (in the order
// they open, nested ones included); a dialog with no script left is cancelled.
class Scripts {
  public:
    using Script = std::function<void(QDialog&)>;
    Scripts() {
        ancien_ = qor::SetExecuteurDialogue([this](QDialog& d) {
            ouverts.push_back(d.windowTitle());
            if (file_.empty()) return static_cast<int>(QDialog::Rejected);
            Script s = std::move(file_.front());
            file_.pop_front();
            d.setResult(QDialog::Rejected);
            s(d);
            return d.result();
        });
    }
    ~Scripts() { qor::SetExecuteurDialogue(ancien_); }
    void Ajouter(Script s) { file_.push_back(std::move(s)); }
    std::vector<QString> ouverts;

  private:
    std::deque<Script> file_;
    qor::ExecuteurDialogue ancien_;
};

template <class T>
T& Comme(QDialog& d) {
    auto* t = dynamic_cast<T*>(&d);
    if (!t) throw std::logic_error("unexpected dialog " + d.windowTitle().toStdString());
    return *t;
}

void Choisir(QComboBox* c, const QString& debut) {
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).startsWith(debut)) {
            c->setCurrentIndex(i);
            return;
        }
    ADD_FAILURE() << "no item " << debut.toStdString();
}

void Taper(QLineEdit* e, const QString& texte) {
    e->setText(texte);
    emit e->editingFinished();
}

class Fenetres : public DepensesBase {
  protected:
    Poste poste;
    QTemporaryDir temp;
    qor::ScriptedMessageDialog box;
    std::unique_ptr<qor::ScopedMessageDialog> scope;
    void SetUp() override {
        qor::setCurrentProgram(qor::vavuv::Program());
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        DepensesBase::SetUp();
        qor::SetDmMain(poste.dm.get());
        qor::AnneeExercice = 2018;
        qor::NbDecimales = 2;
        qor::DateTravail = QDate(2018, 6, 15);
        qor::CodeMetropole = QLatin1Char('M');
        RecevoirAvance(*poste.dm, 200);
        RegieCourante() = RegieTypee();
        scope = std::make_unique<qor::ScopedMessageDialog>(box);
    }
    void TearDown() override {
        scope.reset();
        DepensesBase::TearDown();
    }
    std::unique_ptr<TfrmVisuDepenseRegisseur> Liste(qor::TFormMode mode = qor::fmReadWrite) {
        auto l = std::make_unique<TfrmVisuDepenseRegisseur>();
        l->SetFormMode(mode);
        return l;
    }
    // The expense dialog filled with a supplier, a means and an amount.
    static void Entete(TfrmDetailSaisieDepenseRegisseur& d, const QString& moyen, const QString& montant,
                       const QString& fournisseur = QStringLiteral("PAPETERIE MARTIN")) {
        Taper(d.cbFournisseur->lineEdit(), fournisseur);
        Choisir(d.cbMoyenReglement, moyen);
        d.edMontantDepense->setText(montant);
    }
    // The line dialog's script: nature, then the amount when given (else the one proposed), then OK.
    static Scripts::Script Ligne(const QString& nature, const QString& montant = {}, Currency* propose = nullptr) {
        return [=](QDialog& q) {
            auto& l = Comme<TfrmDetailLigneDepenseRegisseur>(q);
            if (propose) *propose = l.edMontant->GetValue();
            Choisir(l.cbNature, nature);
            if (!montant.isEmpty()) l.edMontant->setText(montant);
            l.btOk->click();
        };
    }
    // The last message as written (the box puts fine spaces before French punctuation).
    static QString blancs(QString t) { return t.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0xA0), QLatin1Char(' ')); }
    QString dit() const { return blancs(box.Last().text); }
    long long nombre() { return Entier(QStringLiteral("SELECT COUNT(*) FROM DEPENSES_REGIES WHERE VAVUV_ID = %1").arg(kRegie)); }
    QString cumuls(int numero) {
        return Texte(QStringLiteral("SELECT CONCAT(DEBIT, '/', CREDIT) FROM REGIES_COMPTES WHERE VAVUV_COMPTE_ID = %1")
                         .arg(Compte(numero)));
    }
    // An expense saved as the dialog would, for the tests that start from one.
    long long creer(long long moyen, const char* montant, long long nature = kFourn, const char* code = "FOURN") {
        TdmdepenseRegisseur dm(*poste.dm, ContexteVavuv(RegieCourante()), RegieCourante());
        TDepense d;
        d.FOURNISSEUR_VAVUV_ID = kFournisseur;
        d.MOYEN_REGLEMENT_VAVUV_ID = moyen;
        d.MONTANT = M(montant);
        TLignedepense l;
        l.code = QString::fromLatin1(code);
        l.NATURE_DEPENSE_VAVUV_ID = nature;
        l.montant = d.MONTANT;
        Lignes lignes{l};
        dm.Enregistrer(d, lignes);
        return d.DEPENSE_VAVUV_ID;
    }
};

}  // namespace

TEST_F(Fenetres, AnExpenseIsEnteredFromTheListWithAnAmountTypedWithACommaAndTheListComesBackToIt) {
    creer(kNum, "5");
    auto liste = Liste();
    ASSERT_EQ(liste->Depenses().size(), 1u);
    Scripts s;
    Currency propose;
    s.Ajouter([&](QDialog& q) {
        auto& d = Comme<TfrmDetailSaisieDepenseRegisseur>(q);
        EXPECT_TRUE(d.BtAppliquer->isVisibleTo(&d));
        Entete(d, QStringLiteral("NUM"), QStringLiteral("30,50"));
        // Cash shows what the till holds: 200 received less the expense of 5.
        EXPECT_FALSE(d.edTotalNumeraire->isHidden());
        EXPECT_EQ(d.edTotalNumeraire->text(), qor::MontantToStr(M("195")));
        d.ActionAjouter->trigger();
        EXPECT_EQ(d.Total(), M("30.50"));
        d.btOk->click();
    });
    s.Ajouter(Ligne(QStringLiteral("FOURN"), {}, &propose));
    liste->ActionAjouter->trigger();
    EXPECT_EQ(propose, M("30.50"));  // the whole amount is left for the first line
    ASSERT_EQ(s.ouverts.size(), 2u);
    EXPECT_EQ(s.ouverts[0], QStringLiteral("Création d'une dépense régisseur"));
    EXPECT_EQ(s.ouverts[1], QStringLiteral("Création d'une ligne de dépense"));
    ASSERT_EQ(liste->Depenses().size(), 2u);
    const auto courante = liste->DepenseCourante();
    ASSERT_TRUE(courante);
    EXPECT_EQ(courante->NUMERO, 2);
    EXPECT_EQ(courante->MONTANT, M("30.50"));
    EXPECT_EQ(cumuls(531), QStringLiteral("200.0000/35.5000"));
    EXPECT_EQ(cumuls(600), QStringLiteral("35.5000/0.0000"));
    qor::testing::ExpectBooksBalanced(Base());
}

// Each case: what the dialog holds when OK is pressed, and the message it gets (nothing saved).
TEST_F(Fenetres, TheExpenseDialogRefusesWhatItMustAndSavesNothing) {
    RecevoirAvance(*poste.dm, 9800);  // an advance of 10 000 received
    struct Cas {
        const char* nom;
        const char* moyen;
        const char* montant;
        std::vector<std::pair<const char*, const char*>> lignes;  // nature, amount
        int message;                                              // -1: the card limit's own warning
    };
    const Cas cas[] = {
        {"no line", "NUM", "10", {}, 549},
        {"no means", "", "10", {{"FOURN", "10"}}, 567},
        {"amount 0", "NUM", "0", {{"FOURN", "10"}}, 376},
        {"lines off the amount", "NUM", "10", {{"FOURN", "9,99"}}, 611},
        {"beyond the advance", "CB", "10000,01", {{"FOURN", "10000,01"}}, 555},
        {"card above the limit", "CB", "5000,01", {{"FOURN", "5000,01"}}, -1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TdmdepenseRegisseur dm(*poste.dm, ContexteVavuv(RegieCourante()), RegieCourante());
        TfrmDetailSaisieDepenseRegisseur d(dm, 0, nullptr, true);
        Taper(d.cbFournisseur->lineEdit(), QStringLiteral("PAPETERIE MARTIN"));
        if (*c.moyen) Choisir(d.cbMoyenReglement, QString::fromLatin1(c.moyen));
        d.edMontantDepense->setText(QString::fromUtf8(c.montant));
        for (const auto& [nature, montant] : c.lignes) {
            // A card line goes past its nature's ceiling in the line dialog.
            Scripts s;
            s.Ajouter(Ligne(QString::fromLatin1(nature), QString::fromLatin1(montant)));
            d.ActionAjouter->trigger();
        }
        EXPECT_EQ(d.sgLignes->rowCount(), static_cast<int>(c.lignes.size()));
        box.Clear();
        box.QueueAnswer(qor::mrOk);
        d.btOk->click();
        ASSERT_EQ(box.Messages().size(), 1u);
        EXPECT_EQ(dit(), c.message > 0 ? poste.dm->GetMessageTexte(c.message)
                                                 : QStringLiteral("Le montant par opération des paiements par carte bancaire "
                                                                  "ne doit pas excéder ") +
                                                       blancs(qor::MontantToStr(M("5000"))));
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(nombre(), 0);
    }
    // A nature's ceiling, in the line dialog: 80,01 on FOURN (80) refused there.
    TdmdepenseRegisseur dm(*poste.dm, ContexteVavuv(RegieCourante()), RegieCourante());
    TfrmDetailSaisieDepenseRegisseur d(dm, 0, nullptr, true);
    Entete(d, QStringLiteral("NUM"), QStringLiteral("80,01"));
    Scripts s;
    s.Ajouter([&](QDialog& q) {
        auto& l = Comme<TfrmDetailLigneDepenseRegisseur>(q);
        Choisir(l.cbNature, QStringLiteral("FOURN"));
        box.QueueAnswer(qor::mrOk);
        l.btOk->click();
        EXPECT_EQ(dit(), poste.dm->GetMessageTexte(556));
        EXPECT_EQ(l.result(), 0);
    });
    d.ActionAjouter->trigger();
    EXPECT_EQ(d.sgLignes->rowCount(), 0);
}

TEST_F(Fenetres, LinesAreProposedWhatIsLeftNaturesComeBackWhenRemovedAndARemovedLineBlocksNothing) {
    TdmdepenseRegisseur dm(*poste.dm, ContexteVavuv(RegieCourante()), RegieCourante());
    TfrmDetailSaisieDepenseRegisseur d(dm, 0, nullptr, true);
    Entete(d, QStringLiteral("NUM"), QStringLiteral("100"));
    Scripts s;
    Currency propose;
    s.Ajouter(Ligne(QStringLiteral("FOURN"), QStringLiteral("70")));
    d.ActionAjouter->trigger();
    // The line dialog of the second line: 30 left, FOURN no longer offered.
    s.Ajouter([&](QDialog& q) {
        auto& l = Comme<TfrmDetailLigneDepenseRegisseur>(q);
        propose = l.edMontant->GetValue();
        EXPECT_EQ(l.cbNature->findText(QStringLiteral("FOURN"), Qt::MatchStartsWith), -1);
        EXPECT_EQ(l.cbNature->findText(QStringLiteral("ANCIEN"), Qt::MatchStartsWith), -1);  // inactive
        Choisir(l.cbNature, QStringLiteral("LIVRES"));
        l.edMontant->setText(QStringLiteral("65"));  // above its ceiling of 60
        box.QueueAnswer(qor::mrOk);
        l.btOk->click();
        EXPECT_EQ(dit(), poste.dm->GetMessageTexte(556));
        EXPECT_EQ(l.result(), 0);
        l.edMontant->setText(QStringLiteral("30"));
        l.btOk->click();
    });
    d.ActionAjouter->trigger();
    EXPECT_EQ(propose, M("30"));
    EXPECT_EQ(d.sgLignes->rowCount(), 2);
    // Lines beyond what is left propose 0, never less.
    EXPECT_EQ(MontantPropose(M("100"), d.LignesDepense()), Currency());
    // FOURN removed: offered again, and its 70 no longer counts.
    d.sgLignes->setCurrentCell(0, 0);
    ASSERT_EQ(d.sgLignes->item(0, 0)->text(), QStringLiteral("FOURN"));
    box.QueueAnswer(qor::mrYes);
    d.ActionSupprimer->trigger();
    EXPECT_EQ(dit(), poste.dm->GetMessageTexte(548));
    EXPECT_EQ(d.sgLignes->rowCount(), 1);
    EXPECT_EQ(d.Total(), M("30"));
    s.Ajouter([&](QDialog& q) {
        auto& l = Comme<TfrmDetailLigneDepenseRegisseur>(q);
        propose = l.edMontant->GetValue();
        EXPECT_NE(l.cbNature->findText(QStringLiteral("FOURN"), Qt::MatchStartsWith), -1);
        Choisir(l.cbNature, QStringLiteral("FOURN"));
        l.btOk->click();
    });
    d.ActionAjouter->trigger();
    EXPECT_EQ(propose, M("70"));
    d.btOk->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(cumuls(600), QStringLiteral("100.0000/0.0000"));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_DEPENSES_REGIES L JOIN DEPENSES_REGIES D ON "
                                    "D.DEPENSE_VAVUV_ID = L.DEPENSE_VAVUV_ID WHERE D.VAVUV_ID = %1").arg(kRegie)),
              2);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Fenetres, ACardLineAboveItsNaturesCeilingIsAcceptedWithinTheCardLimit) {
    TdmdepenseRegisseur dm(*poste.dm, ContexteVavuv(RegieCourante()), RegieCourante());
    // The card account holds nothing yet: its credit is the expense.
    TfrmDetailSaisieDepenseRegisseur d(dm, 0, nullptr, true);
    Entete(d, QStringLiteral("CB"), QStringLiteral("150"));
    EXPECT_TRUE(d.Carte());
    EXPECT_TRUE(d.edTotalNumeraire->isHidden());
    Scripts s;
    s.Ajouter(Ligne(QStringLiteral("FOURN")));  // 150 on a nature of at most 80
    d.ActionAjouter->trigger();
    EXPECT_EQ(d.sgLignes->rowCount(), 1);
    d.btOk->click();
    EXPECT_EQ(d.result(), QDialog::Accepted) << box.Messages().size();
    EXPECT_EQ(nombre(), 1);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Fenetres, AnUnknownSupplierIsCreatedOnYesAndOnNoTheExpenseIsRefused) {
    TdmdepenseRegisseur dm(*poste.dm, ContexteVavuv(RegieCourante()), RegieCourante());
    TfrmDetailSaisieDepenseRegisseur d(dm, 0, nullptr, true);
    Scripts s;
    // No: the text stays, OK refused with 557 (550 asked once for that name).
    box.QueueAnswer(qor::mrNo);
    Taper(d.cbFournisseur->lineEdit(), QStringLiteral("essai librairie"));
    EXPECT_EQ(dit(), poste.dm->GetMessageTexte(550));
    EXPECT_EQ(d.cbFournisseur->currentText(), QStringLiteral("essai librairie"));
    Choisir(d.cbMoyenReglement, QStringLiteral("NUM"));
    d.edMontantDepense->setText(QStringLiteral("12"));
    s.Ajouter(Ligne(QStringLiteral("FOURN")));
    d.ActionAjouter->trigger();
    box.Clear();
    box.QueueAnswer(qor::mrOk);
    d.btOk->click();
    EXPECT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(dit(), poste.dm->GetMessageTexte(557));
    // Yes: the supplier dialog opens with the name typed and the name saved is chosen.
    s.Ajouter([&](QDialog& q) {
        auto& f = Comme<TfrmDetailFournisseur>(q);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Création d'un fournisseur"));
        EXPECT_EQ(f.edRaisonSociale->text(), QStringLiteral("ESSAI LIBRAIRIE DU PORT"));
        f.edVille->setText(QStringLiteral("Brest"));
        f.btOk->click();
    });
    box.QueueAnswer(qor::mrYes);
    Taper(d.cbFournisseur->lineEdit(), QStringLiteral("ESSAI LIBRAIRIE DU PORT"));
    EXPECT_EQ(Texte("SELECT VILLE FROM FOURNISSEURS_REGIES WHERE RAISON_SOCIALE = 'ESSAI LIBRAIRIE DU PORT'"),
              QStringLiteral("Brest"));
    EXPECT_EQ(d.cbFournisseur->currentText(), QStringLiteral("ESSAI LIBRAIRIE DU PORT"));
    d.btOk->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Texte(QStringLiteral("SELECT F.RAISON_SOCIALE FROM DEPENSES_REGIES D JOIN FOURNISSEURS_REGIES F ON "
                                   "F.FOURNISSEUR_VAVUV_ID = D.FOURNISSEUR_VAVUV_ID WHERE D.VAVUV_ID = %1").arg(kRegie)),
              QStringLiteral("ESSAI LIBRAIRIE DU PORT"));
}

TEST_F(Fenetres, TheDetailOfAUsedSupplierKeepsItsNameAndAReadOnlyUserOnlyReadsIt) {
    creer(kNum, "10");
    auto liste = Liste();
    Scripts s;
    // Modification: "Détail" opens the supplier, whose name an expense uses.
    s.Ajouter([&](QDialog& q) {
        auto& d = Comme<TfrmDetailSaisieDepenseRegisseur>(q);
        EXPECT_FALSE(d.cbMoyenReglement->isEnabled());
        EXPECT_EQ(d.edNumero->text(), QStringLiteral("1"));
        d.btDetail->click();
    });
    s.Ajouter([&](QDialog& q) {
        auto& f = Comme<TfrmDetailFournisseur>(q);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Modification d'un fournisseur"));
        EXPECT_TRUE(f.edRaisonSociale->isReadOnly());
        f.edAdresse->setText(QStringLiteral("3 rue Haute"));
        f.btOk->click();
    });
    liste->ActionModifier->trigger();
    EXPECT_EQ(Texte(QStringLiteral("SELECT ADRESSE FROM FOURNISSEURS_REGIES WHERE FOURNISSEUR_VAVUV_ID = %1").arg(kFournisseur)),
              QStringLiteral("3 rue Haute"));
    // Read only: the expense is viewed, its supplier too, and nothing can be deleted.
    auto lecture = Liste(qor::fmReadOnly);
    EXPECT_FALSE(lecture->ActionModifier->isEnabled());
    EXPECT_FALSE(lecture->ActionSupprimer->isEnabled());
    EXPECT_TRUE(lecture->ActionVisualiser->isEnabled());
    s.Ajouter([&](QDialog& q) {
        auto& d = Comme<TfrmDetailSaisieDepenseRegisseur>(q);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Visualisation d'une dépense régisseur"));
        EXPECT_FALSE(d.btOk->isVisibleTo(&d));
        EXPECT_FALSE(d.ActionAjouter->isEnabled());
        EXPECT_EQ(d.sgLignes->rowCount(), 1);
        d.btDetail->click();
    });
    s.Ajouter([&](QDialog& q) {
        auto& f = Comme<TfrmDetailFournisseur>(q);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Visualisation d'un fournisseur"));
        EXPECT_EQ(f.edAdresse->text(), QStringLiteral("3 rue Haute"));
    });
    lecture->ActionVisualiser->trigger();
    EXPECT_EQ(s.ouverts.size(), 4u);
    lecture->ActionSupprimer->trigger();
    EXPECT_EQ(nombre(), 1);
}

TEST_F(Fenetres, AModificationFromStaleAmountsIsRefusedAndAValidatedExpenseIsNoLongerFound) {
    const long long id = creer(kNum, "10");
    auto liste = Liste();
    Scripts s;
    s.Ajouter([&](QDialog& q) {
        auto& d = Comme<TfrmDetailSaisieDepenseRegisseur>(q);
        // Meanwhile another workstation changed the line's amount and the expense's.
        Sql(QStringLiteral("UPDATE LIGNES_DEPENSES_REGIES SET MONTANT = 11 WHERE DEPENSE_VAVUV_ID = %1").arg(id));
        Sql(QStringLiteral("UPDATE DEPENSES_REGIES SET MONTANT = 11 WHERE DEPENSE_VAVUV_ID = %1").arg(id));
        d.edMontantDepense->setText(QStringLiteral("12"));
        d.sgLignes->setCurrentCell(0, 0);
        // The line dialog in modification.
        s.Ajouter(Ligne(QStringLiteral("FOURN"), QStringLiteral("12")));
        d.ActionModifier->trigger();
        EXPECT_EQ(d.LignesDepense()[0].etat, TLignedepense::kModifiee);
        box.QueueAnswer(qor::mrOk);
        d.btOk->click();
        EXPECT_EQ(dit(), poste.dm->GetMessageTexte(240));
        EXPECT_EQ(d.result(), 0);  // stays open with what was typed
        EXPECT_EQ(d.MontantSaisi(), M("12"));
    });
    liste->ActionModifier->trigger();
    EXPECT_EQ(Texte(QStringLiteral("SELECT MONTANT FROM DEPENSES_REGIES WHERE DEPENSE_VAVUV_ID = %1").arg(id)),
              QStringLiteral("11.0000"));
    // Validated by the day's validation meanwhile: 543, no dialog.
    Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = 1 WHERE OPERATION_VAVUV_ID = (SELECT OPERATION_VAVUV_ID "
                       "FROM DEPENSES_REGIES WHERE DEPENSE_VAVUV_ID = %1)").arg(id));
    const std::size_t ouverts = s.ouverts.size();
    box.QueueAnswer(qor::mrOk);
    liste->ActionModifier->trigger();
    EXPECT_EQ(dit(), poste.dm->GetMessageTexte(543));
    EXPECT_EQ(s.ouverts.size(), ouverts);
    EXPECT_TRUE(liste->Depenses().empty());
    Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = NULL WHERE VAVUV_ID = %1").arg(kRegie));
}

TEST_F(Fenetres, ApplySavesAndStartsTheNextExpenseForTheSameSupplier) {
    auto liste = Liste();
    Scripts s;
    s.Ajouter([&](QDialog& q) {
        auto& d = Comme<TfrmDetailSaisieDepenseRegisseur>(q);
        for (const char* montant : {"12,34", "7"}) {
            Entete(d, QStringLiteral("NUM"), QString::fromLatin1(montant));
            s.Ajouter(Ligne(QStringLiteral("FOURN")));
            d.ActionAjouter->trigger();
            d.BtAppliquer->click();
            // A new expense: no line, no amount, the supplier kept.
            EXPECT_EQ(d.sgLignes->rowCount(), 0);
            EXPECT_EQ(d.MontantSaisi(), Currency());
            EXPECT_EQ(d.cbFournisseur->currentText(), QStringLiteral("PAPETERIE MARTIN"));
        }
        // The list followed each save.
        EXPECT_EQ(liste->Depenses().size(), 2u);
        d.btAnnuler->click();
    });
    liste->ActionAjouter->trigger();
    ASSERT_EQ(liste->Depenses().size(), 2u);
    EXPECT_EQ(liste->DepenseCourante()->MONTANT, M("7"));
    EXPECT_EQ(cumuls(531), QStringLiteral("200.0000/19.3400"));
    qor::testing::ExpectBooksBalanced(Base());
}

// The day's validation empties the pending expenses' list open beside it, without "Actualiser".
TEST_F(Fenetres, TheDaysValidationEmptiesTheOpenList) {
    creer(kNum, "5");
    auto liste = Liste();
    ASSERT_EQ(liste->Depenses().size(), 1u);
    {
        qor::vavuv::closing::TfrmAssistantValiJournee v;
        v.SetDocuments(qor::vavuv::closing::TDocumentsJournee{[] { return false; }, {}, [] { return false; }, {}});
        ASSERT_TRUE(v.DataModule().ControlerPrealables());
        ASSERT_TRUE(v.Preparer());
        v.btNextClick();
        v.btEndClick();
        ASSERT_EQ(v.lbResultat->text(), QStringLiteral("La validation de journée est correctement effectuée."))
            << (box.Messages().empty() ? std::string() : dit().toStdString());
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(liste->Depenses().empty());
    EffacerValidations();
}

// Closing the expense dialog with something typed asks first, "Non" (the default) keeping it; closing
// it untouched, or once its expense was saved by "Appliquer", asks nothing. The close box, Escape and
// "Annuler" alike.
TEST_F(Fenetres, ClosingATypedExpenseAsksFirst) {
    auto liste = Liste();
    for (const qor::testing::Fermeture f : qor::testing::kFermetures) {
        Scripts s;
        s.Ajouter([&](QDialog& q) {
            auto& d = Comme<TfrmDetailSaisieDepenseRegisseur>(q);
            qor::testing::ExpectClosingAsksFirst({d, d.edMontantDepense, [&] { d.btAnnuler->click(); },
                                                  [&] {
                                                      d.edMontantDepense->selectAll();  // as the field's focus leaves it
                                                      QTest::keyClicks(d.edMontantDepense, QStringLiteral("12,5"));
                                                  },
                                                  [&] { EXPECT_EQ(d.MontantSaisi(), M("12.50")); }},
                                                 f, box);
        });
        liste->ActionAjouter->trigger();
    }
    // Saved by "Appliquer": the next expense, untouched, closes without a question.
    Scripts s;
    s.Ajouter([&](QDialog& q) {
        auto& d = Comme<TfrmDetailSaisieDepenseRegisseur>(q);
        d.show();
        Entete(d, QStringLiteral("NUM"), QStringLiteral("7"));
        s.Ajouter(Ligne(QStringLiteral("FOURN")));
        d.ActionAjouter->trigger();
        d.BtAppliquer->click();
        box.Clear();
        d.btAnnuler->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_TRUE(box.Messages().empty());
    });
    liste->ActionAjouter->trigger();
    EXPECT_EQ(nombre(), 1);
}

TEST_F(Fenetres, TheListSelectsDeletesAndPrintsAndAnEmptyListSaysThereIsNothingToPrint) {
    auto liste = Liste();
    // Nothing pending: nothing to print, said.
    EXPECT_FALSE(liste->ActionImprimer->isEnabled());
    int apercus = 0;
    liste->apercu = [&](qor::report::Report&) { ++apercus; };
    box.QueueAnswer(qor::mrOk);
    liste->Print();
    EXPECT_EQ(apercus, 0);
    EXPECT_TRUE(dit().contains(QStringLiteral("rien à imprimer"))) << dit().toStdString();
    creer(kNum, "10");
    const long long carte = creer(kCarte, "25", kLivres, "LIVRES");
    liste->RefreshData();
    ASSERT_EQ(liste->Depenses().size(), 2u);
    // Selected by means: the value combo offers the means of pending expenses.
    liste->cbSelection->setCurrentIndex(1);
    EXPECT_FALSE(liste->cbValSelection->isHidden());
    EXPECT_EQ(liste->cbValSelection->count(), 2);
    Choisir(liste->cbValSelection, QStringLiteral("CB"));
    ASSERT_EQ(liste->Depenses().size(), 1u);
    EXPECT_EQ(liste->Depenses()[0].DEPENSE_VAVUV_ID, carte);
    // By amount, each keystroke: 10 then 1 (none).
    liste->cbSelection->setCurrentIndex(3);
    liste->edMontant->setText(QStringLiteral("10,00"));
    EXPECT_EQ(liste->Depenses().size(), 1u);
    liste->edMontant->setText(QStringLiteral("1"));
    EXPECT_TRUE(liste->Depenses().empty());
    EXPECT_FALSE(liste->ActionSupprimer->isEnabled());
    liste->cbSelection->setCurrentIndex(0);
    ASSERT_EQ(liste->Depenses().size(), 2u);
    liste->ActionImprimer->trigger();
    EXPECT_EQ(apercus, 1);
    // Deleted after 542 Yes; No keeps it.
    liste->Positionner(carte);
    box.QueueAnswer(qor::mrNo);
    liste->ActionSupprimer->trigger();
    EXPECT_EQ(dit(), poste.dm->GetMessageTexte(542));
    EXPECT_EQ(nombre(), 2);
    box.QueueAnswer(qor::mrYes);
    liste->ActionSupprimer->trigger();
    EXPECT_EQ(nombre(), 1);
    EXPECT_EQ(liste->Depenses().size(), 1u);
    EXPECT_EQ(cumuls(5159), QStringLiteral("0.0000/0.0000"));
    // Selected by means: an expense by card entered meanwhile is offered after "Actualiser".
    liste->cbSelection->setCurrentIndex(1);
    EXPECT_EQ(liste->cbValSelection->count(), 1);
    creer(kCarte, "5", kLivres, "LIVRES");
    EXPECT_EQ(liste->cbValSelection->count(), 1);
    liste->SetFormMode(qor::fmReadWrite);
    liste->ActionActualiser->trigger();
    EXPECT_EQ(liste->cbValSelection->count(), 2);
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Fenetres, TheMainWindowsActionHasItsOpener) {
    // Without an opener the main window keeps "Dépenses..." disabled.
    RegisterExpenseWindows();
    EXPECT_TRUE(qor::TMainForm::HasOpener(QStringLiteral("ActionDepensesRegisseurs")));
}

TEST_F(Fenetres, TheMainWindowRefusesTheListWhileTheAdvancesPeriodIsExceeded) {
    // "Dépenses..." chosen in the menu after a day's validation found the advances' period
    // exceeded: told why, no list; the receipts' flag does not count for the expenses.
    qor::TMainForm principale(qor::vavuv::Program());
    RegisterExpenseWindows();
    Sql(QStringLiteral("UPDATE REGIES_AVANCES SET PERIODE_DEPASSEE = 'O' WHERE VAVUV_ID = %1").arg(kRegie));
    box.Clear();
    principale.Executer(QStringLiteral("ActionDepensesRegisseurs"));
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(box.Last().text, QStringLiteral("Vous devez effectuer la fin de période d'avances."));
    EXPECT_TRUE(principale.MdiArea()->subWindowList().isEmpty());
    Sql(QStringLiteral("UPDATE REGIES_AVANCES SET PERIODE_DEPASSEE = 'N' WHERE VAVUV_ID = %1").arg(kRegie));
    box.Clear();
    principale.Executer(QStringLiteral("ActionDepensesRegisseurs"));
    EXPECT_TRUE(box.Messages().empty());
    EXPECT_EQ(principale.MdiArea()->subWindowList().size(), 1);
    principale.FermerFenetres();
}

// Two workstations open the same pending expense; A saves first. B's save is refused (240) whatever
// A changed, even the supplier alone, which the means, the amount and the lines do not show: A's
// expense and lines stay, B's dialog stays open with what B typed; reopened, B's save goes through.
TEST_F(Fenetres, AnExpenseChangedOnAnotherWorkstationIsNotOverwritten) {
    const struct {
        const char* what;
        std::function<void(TfrmDetailSaisieDepenseRegisseur&, Scripts&)> changeA;
        const char* apresA;  // supplier | amount | lines, once A saved
    } cases[] = {
        {"the supplier alone",
         [](TfrmDetailSaisieDepenseRegisseur& d, Scripts&) { Taper(d.cbFournisseur->lineEdit(), QStringLiteral("ESSAI A")); },
         "ESSAI A|10.0000|FOURN=10.0000"},
        {"a line added",
         [](TfrmDetailSaisieDepenseRegisseur& d, Scripts& s) {
             d.edMontantDepense->setText(QStringLiteral("15"));
             s.Ajouter(Ligne(QStringLiteral("LIVRES"), QStringLiteral("5")));
             d.ActionAjouter->trigger();
         },
         "PAPETERIE MARTIN|15.0000|FOURN=10.0000,LIVRES=5.0000"},
    };
    const auto etat = [] {
        return Texte(QStringLiteral("SELECT CONCAT_WS('|', F.RAISON_SOCIALE, D.MONTANT, (SELECT GROUP_CONCAT(CONCAT(N.CODE, '=', "
                                    "L.MONTANT) ORDER BY N.CODE) FROM LIGNES_DEPENSES_REGIES L JOIN NATURES_DEPENSES_REGIES N ON "
                                    "N.NATURE_DEPENSE_VAVUV_ID = L.NATURE_DEPENSE_VAVUV_ID WHERE L.DEPENSE_VAVUV_ID = "
                                    "D.DEPENSE_VAVUV_ID)) FROM DEPENSES_REGIES D JOIN FOURNISSEURS_REGIES F ON "
                                    "F.FOURNISSEUR_VAVUV_ID = D.FOURNISSEUR_VAVUV_ID WHERE D.VAVUV_ID = %1")
                         .arg(kRegie));
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        Sql(QStringLiteral("INSERT INTO FOURNISSEURS_REGIES (FOURNISSEUR_VAVUV_ID, RAISON_SOCIALE) VALUES (%1, 'ESSAI A'), "
                           "(%2, 'ESSAI B')").arg(kFournisseur + 1).arg(kFournisseur + 2));
        const long long id = creer(kNum, "10");
        Poste autre;
        TdmdepenseRegisseur dmA(*poste.dm, ContexteVavuv(RegieCourante()), RegieCourante()),
            dmB(*autre.dm, ContexteVavuv(RegieCourante()), RegieCourante());
        const auto listee = [&](TdmdepenseRegisseur& dm) {
            dm.Main().RafraichirInstantane();
            DepenseListee r;
            EXPECT_TRUE(dm.ChercherDepense(id, &r));
            return r;
        };
        Scripts s;
        const DepenseListee la = listee(dmA), lb = listee(dmB);
        TfrmDetailSaisieDepenseRegisseur a(dmA, 1, &la, true), b(dmB, 1, &lb, true);
        k.changeA(a, s);
        a.btOk->click();
        ASSERT_EQ(a.result(), qor::mrOk) << qPrintable(box.Messages().empty() ? QString() : dit());
        EXPECT_EQ(etat(), QLatin1String(k.apresA));
        const QString cumul531 = cumuls(531), cumul600 = cumuls(600);

        box.Clear();
        box.QueueAnswer(qor::mrOk);
        Taper(b.cbFournisseur->lineEdit(), QStringLiteral("ESSAI B"));
        b.btOk->click();
        ASSERT_FALSE(box.Messages().empty());
        EXPECT_EQ(dit(), poste.dm->GetMessageTexte(240));
        EXPECT_EQ(b.result(), 0);  // stays open with what B typed
        EXPECT_EQ(b.cbFournisseur->currentText(), QStringLiteral("ESSAI B"));
        EXPECT_EQ(etat(), QLatin1String(k.apresA));
        EXPECT_EQ(cumuls(531), cumul531);
        EXPECT_EQ(cumuls(600), cumul600);

        // Reopened from the list, B's change goes through over A's.
        const DepenseListee lb2 = listee(dmB);
        TfrmDetailSaisieDepenseRegisseur b2(dmB, 1, &lb2, true);
        Taper(b2.cbFournisseur->lineEdit(), QStringLiteral("ESSAI B"));
        b2.btOk->click();
        EXPECT_EQ(b2.result(), qor::mrOk) << qPrintable(box.Messages().empty() ? QString() : dit());
        EXPECT_EQ(etat(), QStringLiteral("ESSAI B|") + QString(QLatin1String(k.apresA)).section(QLatin1Char('|'), 1));
        qor::testing::ExpectBooksBalanced(Base());
    }
}

// The supplier's detail opened on two workstations: A changes the address and saves; B's change of
// the town is refused (240), the address A typed stays and B's dialog keeps the town; reopened, B's
// change goes through.
TEST_F(Fenetres, ASupplierChangedOnAnotherWorkstationIsNotOverwritten) {
    Poste autre;
    TdmdepenseRegisseur dmA(*poste.dm, ContexteVavuv(RegieCourante()), RegieCourante()),
        dmB(*autre.dm, ContexteVavuv(RegieCourante()), RegieCourante());
    const auto fiche = [] {
        return Texte(QStringLiteral("SELECT CONCAT_WS('|', RAISON_SOCIALE, ADRESSE, VILLE) FROM FOURNISSEURS_REGIES WHERE "
                                    "FOURNISSEUR_VAVUV_ID = %1").arg(kFournisseur));
    };
    const QString nom = QStringLiteral("PAPETERIE MARTIN");
    TfrmDetailFournisseur a(dmA, 1, kFournisseur, nom, true), b(dmB, 1, kFournisseur, nom, true);
    a.edAdresse->setText(QStringLiteral("3 rue Haute"));
    a.btOk->click();
    ASSERT_EQ(a.result(), qor::mrOk) << qPrintable(box.Messages().empty() ? QString() : dit());
    EXPECT_EQ(fiche(), QStringLiteral("PAPETERIE MARTIN|3 rue Haute|"));

    box.Clear();
    box.QueueAnswer(qor::mrOk);
    b.edVille->setText(QStringLiteral("LYON"));
    b.btOk->click();
    ASSERT_FALSE(box.Messages().empty());
    EXPECT_EQ(dit(), poste.dm->GetMessageTexte(240));
    EXPECT_NE(b.result(), qor::mrOk);
    EXPECT_EQ(b.edVille->text(), QStringLiteral("LYON"));
    EXPECT_EQ(fiche(), QStringLiteral("PAPETERIE MARTIN|3 rue Haute|"));

    TfrmDetailFournisseur b2(dmB, 1, kFournisseur, nom, true);
    EXPECT_EQ(b2.edAdresse->text(), QStringLiteral("3 rue Haute"));
    b2.edVille->setText(QStringLiteral("LYON"));
    b2.btOk->click();
    EXPECT_EQ(b2.result(), qor::mrOk) << qPrintable(box.Messages().empty() ? QString() : dit());
    EXPECT_EQ(fiche(), QStringLiteral("PAPETERIE MARTIN|3 rue Haute|LYON"));
}

// A supplier's dialog opens 40 pixels under the main window's top, centred across it, so that the
// expense it comes from stays in view.
TEST_F(Fenetres, TheSupplierDialogOpensCentredUnderTheMainWindowsTop) {
    qor::TMainForm principale(qor::vavuv::Program());
    principale.show();
    QApplication::processEvents();  // the main window takes its place first
    TdmdepenseRegisseur dm(*poste.dm, ContexteVavuv(RegieCourante()), RegieCourante());
    TfrmDetailFournisseur f(dm, 1, kFournisseur, QStringLiteral("PAPETERIE MARTIN"), true);
    f.show();
    QApplication::processEvents();
    const QRect client = principale.geometry();
    EXPECT_EQ(f.frameGeometry().top(), principale.frameGeometry().top() + 40);
    EXPECT_NEAR(f.frameGeometry().left(), client.left() + (client.width() - f.frameGeometry().width()) / 2, 1);
    f.close();
}
