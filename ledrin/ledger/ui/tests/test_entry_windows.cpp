// The entry list and the entry and line windows on a real base: one entry from creation to
// deletion, the refusals, a transaction lost behind the window's back, and the draft journal's print.
#include <gtest/gtest.h>

#include <QDir>
#include <QHeaderView>
#include <QMdiArea>
#include <QTest>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "ledrin/ledger/accounting_entries.h"
#include "ledrin/ledger/session_validation.h"
#include "ledrin/ledger/ui/entry_line_window.h"
#include "ledrin/ledger/ui/entry_list_window.h"
#include "ledrin/ledger/ui/entry_window.h"
#include "platform/db/statement.h"
#include "platform/report/report_output.h"
#include "support_ledger_ui.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using namespace ledger_ui_test;
using ledger_test::Entier;

namespace {

Currency euros(const char* texte) {
    return *Currency::parse(texte);
}

// Fills and confirms the next line window: account by its number, amount, and the button.
void ligne(const QString& compte, const char* montant,
           QPushButton* TfrmDetailLigneEcriture::*bouton = &TfrmDetailLigneEcriture::btOK) {
    QuandModal<TfrmDetailLigneEcriture>([=](TfrmDetailLigneEcriture& l) {
        l.cbCompte->setCurrentIndex(
            l.cbCompte->findText(compte + QStringLiteral(" - "), Qt::MatchStartsWith));
        l.edMontant->SetCurrencyValue(euros(montant));
        (l.*bouton)->click();
    });
}

void ajouterLigne(TfrmDetailEcriture& d, bool credit, const QString& compte, const char* montant) {
    ligne(compte, montant);
    (credit ? d.grCredits : d.grDebits)->setFocus();
    d.Ajouter();
}

// "N°:side:account:amount" of the committed lines of the establishment's drafts.
QStringList lignesBase() {
    QStringList out;
    auto c = qor::testing::TestDatabase::Instance().ConnectApp();
    db::Query q(c.get(),
                "SELECT E.NUMERO_BROUILLARD, L.NUMERO_LIGNE, IF(L.DEBIT IS NULL, 'C', 'D'), C.NUMERO, "
                "COALESCE(L.DEBIT, L.CREDIT) FROM ECRITURES E JOIN LIGNES_ECRITURES L ON L.ECRITURE_ID = "
                "E.ECRITURE_ID JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID "
                "ORDER BY E.NUMERO_BROUILLARD, L.NUMERO_LIGNE");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        out << QStringLiteral("%1.%2:%3:%4:%5")
                   .arg(q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(),
                        q.Fields(3).AsString(), q.Fields(4).AsCurrency().toString(2));
    return out;
}

class FenetresEcritures : public ::testing::Test {
  protected:
    Programme programme;
    std::unique_ptr<TfrmVisuEcritures> liste;

    void SetUp() override { ouvrirListe(fmReadWrite); }
    void ouvrirListe(TFormMode mode) {
        liste.reset();
        liste = std::make_unique<TfrmVisuEcritures>();
        liste->SetFormMode(mode);
        liste->SetVisuOptions(voSelectionner);
    }
    // An ordinary entry added through the windows: debit and credit line, OK.
    void saisir(const QString& debit, const QString& credit, const char* montant) {
        QuandModal<TfrmDetailEcriture>([=](TfrmDetailEcriture& d) {
            ajouterLigne(d, false, debit, montant);
            ajouterLigne(d, true, credit, montant);
            d.btOK->click();
        });
        liste->Add();
    }
};

}  // namespace

TEST_F(FenetresEcritures, RoadOfOneEntryThroughTheWindows) {
    // Added with balanced lines: the credit line proposes what balances the entry and the
    // debit line's reference.
    bool propose = false;
    QuandModal<TfrmDetailEcriture>([&](TfrmDetailEcriture& d) {
        EXPECT_TRUE(d.rbCourante->isChecked());
        EXPECT_FALSE(d.btOK->isEnabled());
        QuandModal<TfrmDetailLigneEcriture>([](TfrmDetailLigneEcriture& l) {
            EXPECT_EQ(l.windowTitle(), QStringLiteral("Ajout d'une nouvelle ligne d'écriture en débit"));
            EXPECT_EQ(l.edNumero->text(), QStringLiteral("1"));
            EXPECT_FALSE(l.btOK->isEnabled());  // no account, no amount
            l.cbCompte->setCurrentIndex(l.cbCompte->findText("6064 - ", Qt::MatchStartsWith));
            l.edMontant->SetCurrencyValue(euros("456.78"));
            l.edReference->setText("Fournitures");
            l.btOK->click();
        });
        d.grDebits->setFocus();
        d.Ajouter();
        EXPECT_FALSE(d.btOK->isEnabled());  // one side only
        QuandModal<TfrmDetailLigneEcriture>([&](TfrmDetailLigneEcriture& l) {
            EXPECT_EQ(l.edMontant->CurrencyValue(), euros("456.78"));
            EXPECT_EQ(l.edReference->text(), QStringLiteral("Fournitures"));
            // The debit line's account is not offered on the credit side.
            EXPECT_EQ(l.cbCompte->findText("6064 - ", Qt::MatchStartsWith), -1);
            propose = true;
            l.cbCompte->setCurrentIndex(l.cbCompte->findText("4011 - ", Qt::MatchStartsWith));
            l.btOK->click();
        });
        d.grCredits->setFocus();
        d.Ajouter();
        EXPECT_EQ(d.rbCourante->isChecked(), true);
        EXPECT_EQ(d.edTotalDebit->text(), QStringLiteral("456.78"));
        EXPECT_EQ(d.edTotalCredit->text(), QStringLiteral("456.78"));
        EXPECT_TRUE(d.btOK->isEnabled());
        EXPECT_FALSE(d.gbType->isEnabled());  // the type is fixed once the entry has lines
        d.btOK->click();
    });
    liste->Add();
    EXPECT_TRUE(propose);
    EXPECT_EQ(lignesBase(), QStringList({"1.1:D:6064:456.78", "1.2:C:4011:456.78"}));
    EXPECT_EQ(liste->dsGrilleVisu->rowCount(), 2);
    EXPECT_TRUE(liste->ActionModifier->isEnabled());

    // Unbalanced: OK stays disabled; forced, it is refused and the window stays open; cancelled,
    // nothing of it remains.
    QuandModal<TfrmDetailEcriture>([&](TfrmDetailEcriture& d) {
        ajouterLigne(d, false, "6064", "100");
        ajouterLigne(d, true, "4011", "60");
        EXPECT_FALSE(d.btOK->isEnabled());
        EXPECT_FALSE(d.btAppliquer->isEnabled());
        d.Valider(mrOk);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(programme.box.Last().text, msg::EcritureDesequilibree);
        d.btAnnuler->click();
    });
    liste->Add();
    EXPECT_EQ(lignesBase().size(), 2);

    // Modified: both amounts, the list comes back to the entry.
    QuandModal<TfrmDetailEcriture>([&](TfrmDetailEcriture& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Modification d'une écriture"));
        EXPECT_EQ(d.edNumero->text(), QStringLiteral("1"));
        EXPECT_FALSE(d.btAppliquer->isVisible());
        for (bool credit : {false, true}) {
            QuandModal<TfrmDetailLigneEcriture>([](TfrmDetailLigneEcriture& l) {
                EXPECT_EQ(l.edMontant->CurrencyValue(), euros("456.78"));
                l.edMontant->SetCurrencyValue(euros("500"));
                l.btOK->click();
            });
            (credit ? d.grCredits : d.grDebits)->setFocus();
            d.Modifier();
        }
        d.btOK->click();
    });
    liste->Modify();
    EXPECT_EQ(lignesBase(), QStringList({"1.1:D:6064:500.00", "1.2:C:4011:500.00"}));

    // Deleted after the question.
    programme.box.QueueAnswer(mrYes);
    liste->Delete();
    EXPECT_EQ(programme.box.Last().text,
              QStringLiteral("Etes-vous sûr de vouloir supprimer l'écriture n°1\u00a0?"));
    EXPECT_TRUE(lignesBase().isEmpty());
    EXPECT_EQ(liste->dsGrilleVisu->rowCount(), 0);
    EXPECT_FALSE(liste->ActionModifier->isEnabled());
}

TEST_F(FenetresEcritures, ApplyKeepsTheEntryAndOpensANewOne) {
    int fenetres = 0;
    QuandModal<TfrmDetailEcriture>([&](TfrmDetailEcriture& d) {
        ++fenetres;
        ajouterLigne(d, false, "6064", "25");
        ajouterLigne(d, true, "4011", "25");
        QuandModal<TfrmDetailEcriture>([&](TfrmDetailEcriture& suivante) {
            ++fenetres;
            EXPECT_EQ(suivante.edTotalDebit->text(), QStringLiteral("0.00"));
            suivante.btAnnuler->click();
        });
        d.btAppliquer->click();
    });
    liste->Add();
    EXPECT_EQ(fenetres, 2);
    EXPECT_EQ(lignesBase(), QStringList({"1.1:D:6064:25.00", "1.2:C:4011:25.00"}));
    EXPECT_EQ(liste->GetIdCourant(), Entier("SELECT ECRITURE_ID FROM ECRITURES"));
    EXPECT_FALSE(programme.dm().InTransaction());
}

// Lines are added without the pop-up: by the buttons under each grid (each on its own side,
// wherever the focus is) and by the Insert key from anywhere in the window; the buttons follow
// what their side allows and are gone when the entry is only shown.
TEST_F(FenetresEcritures, LinesAreAddedByTheButtonsUnderTheGridsAndByInsert) {
    QuandModal<TfrmDetailEcriture>([&](TfrmDetailEcriture& d) {
        ASSERT_EQ(d.boutonsDebits.size(), 3);
        ASSERT_EQ(d.boutonsCredits.size(), 3);
        EXPECT_EQ(d.boutonsCredits[0]->text(), QStringLiteral("Ajouter..."));
        EXPECT_TRUE(d.boutonsDebits[0]->isVisible());
        EXPECT_TRUE(d.boutonsDebits[0]->isEnabled());
        EXPECT_FALSE(d.boutonsDebits[1]->isEnabled());  // nothing to modify yet
        d.rbCourante->setFocus();
        QString titre;
        QuandModal<TfrmDetailLigneEcriture>([&](TfrmDetailLigneEcriture& l) {
            titre = l.windowTitle();
            l.cbCompte->setCurrentIndex(l.cbCompte->findText("4011 - ", Qt::MatchStartsWith));
            l.edMontant->SetCurrencyValue(euros("80"));
            l.btOK->click();
        });
        d.boutonsCredits[0]->click();  // the focus was elsewhere: the credit side all the same
        EXPECT_EQ(titre, QStringLiteral("Ajout d'une nouvelle ligne d'écriture en crédit"));
        EXPECT_TRUE(d.boutonsCredits[1]->isEnabled());
        EXPECT_FALSE(d.boutonsDebits[1]->isEnabled());

        QuandModal<TfrmDetailLigneEcriture>([&](TfrmDetailLigneEcriture& l) {
            titre = l.windowTitle();
            l.cbCompte->setCurrentIndex(l.cbCompte->findText("6064 - ", Qt::MatchStartsWith));
            l.btOK->click();
        });
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.edTotalCredit->setFocus();  // neither grid has the focus: the debit side
        ASSERT_EQ(QApplication::focusWidget(), d.edTotalCredit);
        QTest::keyClick(d.edTotalCredit, Qt::Key_Insert);
        EXPECT_EQ(titre, QStringLiteral("Ajout d'une nouvelle ligne d'écriture en débit"));
        EXPECT_TRUE(d.btOK->isEnabled());
        d.btOK->click();
    });
    liste->Add();
    EXPECT_EQ(lignesBase(), QStringList({"1.1:D:6064:80.00", "1.2:C:4011:80.00"}));

    QuandModal<TfrmDetailEcriture>([&](TfrmDetailEcriture& d) {
        for (QPushButton* b : d.boutonsDebits + d.boutonsCredits) EXPECT_FALSE(b->isVisible());
        d.btAnnuler->click();
    });
    liste->View();
}

TEST_F(FenetresEcritures, WindowWhoseTransactionWasRolledBackClosesWithoutWriting) {
    QuandModal<TfrmDetailEcriture>([&](TfrmDetailEcriture& d) {
        ajouterLigne(d, false, "6064", "100");
        // A failure elsewhere reached the program's error handler, which rolled the transaction back.
        HandleApplicationError(std::make_exception_ptr(std::runtime_error("panne")));
        const auto avant = programme.box.Messages().size();
        d.grCredits->setFocus();
        d.Ajouter();  // no line window opens: the window closes
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), mrCancel);
        ASSERT_GT(programme.box.Messages().size(), avant);
        EXPECT_EQ(programme.box.Last().text, msg::SaisieInterrompue);
    });
    liste->Add();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ECRITURES"), 0);
    EXPECT_FALSE(programme.dm().InTransaction());
}

TEST_F(FenetresEcritures, ReservedReferenceIsRefusedInAnyCase) {
    QuandModal<TfrmDetailEcriture>([&](TfrmDetailEcriture& d) {
        QuandModal<TfrmDetailLigneEcriture>([&](TfrmDetailLigneEcriture& l) {
            l.cbCompte->setCurrentIndex(l.cbCompte->findText("6064 - ", Qt::MatchStartsWith));
            l.edMontant->SetCurrencyValue(euros("10"));
            l.edReference->setText("Bilan d'Entree");
            l.btOK->click();
            EXPECT_TRUE(l.isVisible());
            EXPECT_EQ(programme.box.Last().text, msg::ReferenceInterdite);
            l.btAnnuler->click();
        });
        d.grDebits->setFocus();
        d.Ajouter();
        EXPECT_EQ(d.edTotalDebit->text(), QStringLiteral("0.00"));
        d.btAnnuler->click();
    });
    liste->Add();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES"), 0);
}

TEST_F(FenetresEcritures, ListActionsFollowTheAccessMode) {
    saisir("6064", "4011", "10");
    struct Cas {
        TFormMode mode;
        bool ajouter, modifier, supprimer, visualiser;
    };
    for (const Cas& c :
         {Cas{fmReadWrite, true, true, true, true}, Cas{fmModifyOnly, false, false, false, true},
          Cas{fmReadOnly, false, false, false, true}}) {
        ouvrirListe(c.mode);
        SCOPED_TRACE(static_cast<int>(c.mode));
        EXPECT_EQ(liste->ActionAjouter->isEnabled() && liste->ActionAjouter->isVisible(), c.ajouter);
        EXPECT_EQ(liste->ActionModifier->isEnabled(), c.modifier);
        EXPECT_EQ(liste->ActionSupprimer->isEnabled(), c.supprimer);
        EXPECT_EQ(liste->ActionVisualiser->isEnabled(), c.visualiser);
    }
    // The inactive-values page offers no automatic origins.
    liste->pcVisuOnglet->setCurrentIndex(1);
    EXPECT_EQ(liste->cbSelection->count(), 3);
    EXPECT_EQ(liste->Valeurs(), QLatin1Char('I'));
}

TEST_F(FenetresEcritures, TriggerRefusalIsShownWithoutTheServerWrapping) {
    saisir("6064", "4011", "10");
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    admin->Execute("USE `" + qor::testing::TestDatabase::Instance().Name() + "`");
    admin->Execute("DROP TRIGGER IF EXISTS essai_refus_suppression");
    admin->Execute(
        "CREATE TRIGGER essai_refus_suppression BEFORE DELETE ON ECRITURES FOR EACH ROW "
        "CALL refuser_regle('Suppression refusée par la règle')");
    programme.box.QueueAnswer(mrYes);
    liste->Delete();
    admin->Execute("DROP TRIGGER essai_refus_suppression");
    EXPECT_EQ(programme.box.Last().text,
              QStringLiteral("Impossible de supprimer : Suppression refusée par la règle"));
    EXPECT_EQ(lignesBase().size(), 2);
    EXPECT_FALSE(programme.dm().InTransaction());
}

TEST_F(FenetresEcritures, FlagEStopsTheCreation) {
    programme.dm().StartTrans(true);
    programme.dm().PoserFlag("0750001A", "E");
    programme.dm().CommitTrans();
    liste->Add();  // no entry window opens
    EXPECT_EQ(programme.box.Last().text, msg::FlagE);
    programme.dm().StartTrans(true);
    programme.dm().LibererFlag("0750001A", "E");
    programme.dm().CommitTrans();
}

TEST_F(FenetresEcritures, DraftJournalPrintsHeadersAndTotalsOfItsLines) {
    liste->Print();
    EXPECT_EQ(programme.box.Last().text, msg::AucuneEcriture);

    saisir("6064", "4011", "456.78");
    saisir("6068", "4011", "1234.56");
    QTemporaryDir dossier;
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    liste->Print();
    report::setHeadless(std::nullopt);
    const QStringList pdf = QDir(dossier.path()).entryList({"*.pdf"});
    ASSERT_EQ(pdf.size(), 1);
    EXPECT_TRUE(pdf.first().endsWith("Brouillard_valeurs_generales.pdf")) << pdf.first().toStdString();
    const QString texte = TextePdf(dossier.filePath(pdf.first()));
    if (qEnvironmentVariableIsSet("QOR_MONTRER_PDF")) std::cerr << texte.toStdString();
    for (const char* attendu :
         {"Académie : Paris", "Exercice 2018", "ETABLISSEMENT :", "0750001A LYCEE AGENCE LYON", "Page n°1",
          "Le 15/06/2018", "BROUILLARD DES ECRITURES DES VALEURS GENERALES", "DEBITEUR", "CREDITEUR",
          "INTITULE DU COMPTE"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();

    // Amount at the end of a line (grouped by a single separator), and where that line ends.
    static const QRegularExpression montant(
        QStringLiteral("(\\d{1,3}(?:[ \\x{202F}\\x{A0}]\\d{3})*\\.\\d{2})\\s*$"));
    const auto lire = [](const QString& s) {
        return *Currency::parse(QString(s).remove(QRegularExpression("\\D(?=\\d{3})")));
    };
    Currency debits, credits, totalDebit, totalCredit;
    int lignes = 0;
    QList<std::pair<int, Currency>> montants;
    for (const QString& l : texte.split('\n')) {
        const auto m = montant.match(l);
        if (!m.hasMatch()) continue;
        if (l.contains("TOTAL DEBIT"))
            totalDebit = lire(m.captured(1));
        else if (l.contains("TOTAL CREDIT"))
            totalCredit = lire(m.captured(1));
        else
            montants.append({static_cast<int>(m.capturedEnd(1)), lire(m.captured(1))});
    }
    // Debits end in the left amount column, credits in the right one.
    int fin = 0;
    for (const auto& [f, v] : montants) fin = std::max(fin, f);
    for (const auto& [f, v] : montants) {
        (f < fin - 3 ? debits : credits) += v;
        ++lignes;
    }
    EXPECT_EQ(lignes, 4);
    EXPECT_EQ(debits, euros("1691.34"));
    EXPECT_EQ(credits, euros("1691.34"));
    EXPECT_EQ(totalDebit, debits);
    EXPECT_EQ(totalCredit, credits);
}

TEST_F(FenetresEcritures, EntryValidatedSinceTheListShowedItCanNeitherChangeNorGo) {
    saisir("6064", "4011", "10");
    TdmAssistValidSession validation(programme.dm(), ledger_test::Agence());
    ASSERT_TRUE(validation.Executer(QLatin1Char('G'), QDate(2018, 6, 15), false).succes);
    ASSERT_EQ(liste->dsGrilleVisu->rowCount(), 2);  // not re-read yet
    liste->Modify();  // no entry window opens
    EXPECT_EQ(programme.box.Last().text, msg::ModificationValidee);
    EXPECT_FALSE(programme.dm().InTransaction());
    liste->RefreshData(0);
    EXPECT_EQ(liste->dsGrilleVisu->rowCount(), 0);
}

TEST_F(FenetresEcritures, EntryAnotherWorkstationHoldsIsToldAsAConcurrentChange) {
    saisir("6064", "4011", "10");
    programme.dm().MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    auto autre = qor::testing::TestDatabase::Instance().ConnectApp();
    autre->Execute(QStringLiteral("START TRANSACTION"));
    ASSERT_TRUE(db::Exists(*autre, QStringLiteral("SELECT 1 FROM ECRITURES FOR UPDATE")));
    liste->Modify();  // no entry window opens
    autre->Execute(QStringLiteral("ROLLBACK"));
    programme.dm().MyConnection().Execute(
        QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(TdmMain::kRowLockWait));
    ASSERT_FALSE(programme.box.Messages().empty());
    EXPECT_EQ(programme.box.Last().text, EConcurrence::Texte());
    EXPECT_FALSE(programme.dm().InTransaction());
    EXPECT_EQ(lignesBase().size(), 2);
}

TEST_F(FenetresEcritures, TypedAccountSelectsTheFirstLineThatBeginsWithIt) {
    QuandModal<TfrmDetailEcriture>([&](TfrmDetailEcriture& d) {
        QuandModal<TfrmDetailLigneEcriture>([](TfrmDetailLigneEcriture& l) {
            l.edMontant->SetCurrencyValue(euros("5"));
            QTest::keyClicks(l.cbCompte->lineEdit(), "606");
            const int premier = l.cbCompte->findText("606", Qt::MatchStartsWith);
            ASSERT_GE(premier, 0);
            EXPECT_EQ(l.cbCompte->currentIndex(), premier);
            EXPECT_EQ(l.cbCompte->currentText(), l.cbCompte->itemText(premier));
            EXPECT_EQ(l.cbCompte->lineEdit()->selectedText(), l.cbCompte->itemText(premier).mid(3));
            EXPECT_TRUE(l.btOK->isEnabled());
            l.cbCompte->lineEdit()->clear();
            QTest::keyClicks(l.cbCompte->lineEdit(), "99x");
            EXPECT_EQ(l.cbCompte->currentText(), QStringLiteral("99X"));  // upper-cased, kept as typed
            EXPECT_EQ(l.CompteChoisi(), -1);
            EXPECT_FALSE(l.btOK->isEnabled());
            l.btAnnuler->click();
        });
        d.grDebits->setFocus();
        d.Ajouter();
        d.btAnnuler->click();
    });
    liste->Add();
}

// Amounts typed key by key in the line window, as a French user writes them: the comma is the decimal
// mark; an amount its column cannot hold is refused in the window, and the entry typed so far stays.
TEST_F(FenetresEcritures, TypedAmountsReachTheLinesAtTheirScale) {
    struct Cas {
        const char* tape;
        const char* enBase;
    };
    const Cas cas[] = {{"12,50", "12.50"}, {"1 234,56", "1234.56"}, {"0,5", "0.50"}};
    auto taper = [](TfrmDetailLigneEcriture& l, const QString& compte, const char* texte) {
        l.cbCompte->setCurrentIndex(l.cbCompte->findText(compte + QStringLiteral(" - "), Qt::MatchStartsWith));
        l.edMontant->setFocus();
        l.edMontant->clear();
        QTest::keyClicks(l.edMontant, QString::fromLatin1(texte));
    };
    QStringList attendu;
    int numero = 0;
    for (const Cas& c : cas) {
        ++numero;
        QuandModal<TfrmDetailEcriture>([&](TfrmDetailEcriture& d) {
            QuandModal<TfrmDetailLigneEcriture>([&](TfrmDetailLigneEcriture& l) {
                taper(l, QStringLiteral("6064"), c.tape);
                l.btOK->click();
            });
            d.grDebits->setFocus();
            d.Ajouter();
            QuandModal<TfrmDetailLigneEcriture>([&](TfrmDetailLigneEcriture& l) {
                // Fourteen nines fit the box but not the column: refused before the server sees it.
                taper(l, QStringLiteral("4011"), "99999999999999");
                l.btOK->click();
                EXPECT_TRUE(l.isVisible()) << c.tape;
                EXPECT_EQ(programme.box.Last().text, msg::MontantTropGrand);
                taper(l, QStringLiteral("4011"), c.tape);
                l.btOK->click();
                EXPECT_FALSE(l.isVisible()) << c.tape;
            });
            d.grCredits->setFocus();
            d.Ajouter();
            d.btOK->click();
        });
        liste->Add();
        attendu << QStringLiteral("%1.1:D:6064:%2").arg(numero).arg(QLatin1String(c.enBase))
                << QStringLiteral("%1.2:C:4011:%2").arg(numero).arg(QLatin1String(c.enBase));
    }
    EXPECT_EQ(lignesBase(), attendu);
    EXPECT_FALSE(programme.dm().InTransaction());
}


// The entry window shows every column head and value of its grids whole, before and after a line is
// added, and no "Numéro :" label without its number (creation); a modification shows both.
TEST_F(FenetresEcritures, EntryWindowShowsItsColumnsWholeAndTheNumberOnlyWithItsLabel) {
    const auto entieres = [](QTableView* grille) {
        QHeaderView* tete = grille->horizontalHeader();
        for (int c = 0; c < tete->count(); ++c) {
            if (grille->isColumnHidden(c)) continue;
            EXPECT_GE(grille->columnWidth(c), tete->sectionSizeHint(c))
                << grille->model()->headerData(c, Qt::Horizontal).toString().toStdString();
            for (int r = 0; r < grille->model()->rowCount(); ++r) {
                const QString texte = grille->model()->index(r, c).data().toString();
                EXPECT_GT(grille->columnWidth(c), grille->fontMetrics().horizontalAdvance(texte)) << texte.toStdString();
            }
        }
    };
    QuandModal<TfrmDetailEcriture>([&](TfrmDetailEcriture& d) {
        EXPECT_FALSE(d.edNumero->isVisible());
        EXPECT_FALSE(d.lbNumero->isVisible());
        entieres(d.grDebits);
        entieres(d.grCredits);
        ajouterLigne(d, false, "6064", "123456789.12");
        ajouterLigne(d, true, "4011", "123456789.12");
        entieres(d.grDebits);
        entieres(d.grCredits);
        d.btOK->click();
    });
    liste->Add();
    QuandModal<TfrmDetailEcriture>([&](TfrmDetailEcriture& d) {
        EXPECT_TRUE(d.edNumero->isVisible());
        EXPECT_TRUE(d.lbNumero->isVisible());
        d.btAnnuler->click();
    });
    liste->View();
}

// The list's free width goes to the reference, whole, never to the account number beside it.
TEST_F(FenetresEcritures, TheReferenceColumnAbsorbsTheListsFreeWidth) {
    saisir("6064", "4011", "10");
    liste->resize(1200, 500);
    liste->show();
    liste->RedimensionnerColonne();
    int reference = -1, compte = -1;
    const auto colonnes = TdmEcritures::ColonnesEcritures();
    for (int i = 0; i < static_cast<int>(colonnes.size()); ++i) {
        if (colonnes[i].champ == QLatin1String("REFERENCE")) reference = i;
        if (colonnes[i].champ == QLatin1String("COMPTE")) compte = i;
    }
    ASSERT_GE(reference, 0);
    ASSERT_GE(compte, 0);
    EXPECT_GT(liste->DBGrid_VisuListe->columnWidth(reference), liste->DBGrid_VisuListe->columnWidth(compte));
    EXPECT_GT(liste->DBGrid_VisuListe->columnWidth(reference), 400);
}

// Each window's Aide opens the help at its own page: the entry window's and the line window's.
TEST_F(FenetresEcritures, HelpButtonsOpenTheirWindowsHelp) {
    QMdiArea zone;
    MdiChildWindowHost hote(&zone, nullptr, 5);
    QList<int> pages;
    hote.SetHelpFunction([&](int page) { pages << page; });
    ChildWindowHost* avant = SetChildWindowHost(&hote);
    QuandModal<TfrmDetailEcriture>([&](TfrmDetailEcriture& d) {
        d.btAide->click();
        EXPECT_TRUE(d.isVisible());  // the help closes nothing
        QuandModal<TfrmDetailLigneEcriture>([&](TfrmDetailLigneEcriture& l) {
            l.btAide->click();
            EXPECT_TRUE(l.isVisible());
            l.btAnnuler->click();
        });
        d.grDebits->setFocus();
        d.Ajouter();
        d.btAnnuler->click();
    });
    liste->Add();
    SetChildWindowHost(avant);
    EXPECT_EQ(pages, (QList<int>{311, 3111}));
}
