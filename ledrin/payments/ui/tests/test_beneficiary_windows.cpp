// The beneficiary window saving through its bank checks (an outside IBAN, BIC and RIB judge says which
// values are good), its name rules, the payee window's rules, the same-account dialog, the masks of
// the bank edits, and a beneficiary deleted by another user while it is being modified.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <functional>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/payments/tests/support_payments.h"
#include "ledrin/payments/ui/beneficiary_windows.h"
#include "ledrin/payments/ui/tests/support_payments_ui.h"
#include "framework/ui/tests/support_application.h"
#include "framework/ui/tests/combo_typing.h"

using namespace payments_test;
using namespace qor;
using namespace qor::ledrin::payments;

namespace {

const QString kRib = QStringLiteral("30004008230001066901282");
const QString kRibFaux = QStringLiteral("30004008230001066901283");
const QString kIban = QStringLiteral("FR7630004008230001066901282");
const QString kIbanFaux = QStringLiteral("FR7630004008230001066901283");
const QString kIbanDe = QStringLiteral("DE89370400440532013000");

// python3-stdnum's verdict on an IBAN or a BIC, and the RIB key computed by its textbook formula.
bool juge(const QString& genre, const QString& valeur) {
    static const char* script =
        "import sys\n"
        "from stdnum import iban, bic\n"
        "g, v = sys.argv[1], sys.argv[2]\n"
        "if g == 'iban': print(iban.is_valid(v))\n"
        "elif g == 'bic': print(bic.is_valid(v))\n"
        "else:\n"
        "    t = str.maketrans('ABCDEFGHIJKLMNOPQRSTUVWXYZ', '12345678912345678923456789')\n"
        "    r = v.translate(t)\n"
        "    print(len(r) == 23 and (89*int(r[:5]) + 15*int(r[5:10]) + 3*int(r[10:21]) + int(r[21:])) % 97 == 0)\n";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), genre, valeur});
    p.waitForFinished();
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed() == QLatin1String("True");
}

const QStringList kEtablissements = {QStringLiteral("0750002B - COLLEGE"), QStringLiteral("0750003C - ANNEXE")};

class Fenetres : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication("test_beneficiary_windows");
    }
    void SetUp() override {
        PreparerBase();
        Sql("INSERT IGNORE INTO CLASSEMENTS_REGLEMENTS (CLASSEMENT_REGLEMENT_ID, LIBELLE) VALUES (8, 'Pour ordre'), "
            "(99, 'Etranger')");
        Sql("INSERT IGNORE INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE, STANDARD) VALUES "
            "(8, 'POUR ORDRE', 8, 'O'), (99, 'VIREMENT ETRANGER', 99, 'O')");
        sepa_ = ModeSEPA;
        zone_ = CodeMetropole;
        ModeSEPA = false;
        CodeMetropole = QLatin1Char(' ');
    }
    void TearDown() override {
        ModeSEPA = sepa_;
        CodeMetropole = zone_;
    }
    std::unique_ptr<TfrmDetailBeneficiaire> fenetre(int mode, std::int64_t id = 0) {
        return fenetreDe(*poste.dm, dm, mode, id);
    }
    // The window on a workstation's own main data module and beneficiaries module.
    std::unique_ptr<TfrmDetailBeneficiaire> fenetreDe(TdmMain& main, TdmBeneficiaire& module, int mode,
                                                      std::int64_t id = 0) {
        auto w = std::make_unique<TfrmDetailBeneficiaire>(main, module, kEtablissements);
        w->demanderMemeCompte = [this](const QString& compte, const QStringList& lignes) {
            memeCompte << compte + QStringLiteral(": ") + lignes.join(QLatin1Char(','));
            return reponseMemeCompte;
        };
        EXPECT_TRUE(w->Preparer(mode, id, QString(), QStringLiteral("0750002B")));
        return w;
    }
    // Chooses the mode line of that id the way a user types its start.
    static void choisirMode(TGroupeBancaire& b, int id) {
        if (id == 0) return;
        for (int i = 0; i < b.cbModePaiement->count(); ++i)
            if (b.cbModePaiement->itemData(i).toInt() == id) b.cbModePaiement->setCurrentIndex(i);
    }
    QStringList textes() const {
        QStringList t;
        for (const auto& m : box.Messages()) t << m.text;
        return t;
    }
    static QString benefs() {
        return Lignes("SELECT RAISON_SOCIALE, COALESCE(MODE_PAIEMENT_ID, '-'), COALESCE(RIB, ''), COALESCE(IBAN, ''), "
                      "COALESCE(BIC, ''), SEPA FROM BENEFICIAIRES_PAIEMENTS ORDER BY RAISON_SOCIALE");
    }

    Poste poste;
    TdmBeneficiaire dm{*poste.dm, College()};
    ScriptedMessageDialog box;
    ScopedMessageDialog scope{box};
    QStringList memeCompte;
    int reponseMemeCompte = mrIgnore;
    bool sepa_ = false;
    QChar zone_;
};

// The year's SEPA switch, the zone and the mode's classification decide which identifiers are
// checked; a bad one is asked about ("No" saves without bank data, "Yes" keeps the window open).
TEST_F(Fenetres, CreationChecksTheBankDataAsTheSwitchZoneAndModeSay) {
    struct Cas {
        const char* nom;
        bool sepa;
        char zone;
        int mode;
        QString rib, iban, bic;
        std::vector<int> reponses;  // to the questions, in order
        const char* question;       // the question expected, or none
        bool enregistre;
        const char* ligne;  // the stored row when saved
    };
    const std::vector<Cas> cas = {
        {"A", false, ' ', 1, kRib, {}, {}, {}, nullptr, true, "A|1|30004008230001066901282|||N"},
        {"B", false, ' ', 1, kRibFaux, {}, {}, {mrYes}, "R.I.B. incorrect", false, ""},
        {"C", false, ' ', 1, kRibFaux, {}, {}, {mrNo}, "R.I.B. incorrect", true, "C|-||||N"},
        {"D", false, ' ', 2, {}, kIbanFaux, {}, {}, nullptr, true, "D|2||FR7630004008230001066901283||O"},
        {"E", true, ' ', 1, {}, kIban, QStringLiteral("BNPAFRPP"), {}, nullptr, true,
         "E|1||FR7630004008230001066901282|BNPAFRPP|O"},
        {"F", true, ' ', 1, {}, kIbanFaux, QStringLiteral("BNPAFRPP"), {mrNo}, "I.B.A.N. incorrect", true, "F|-||||O"},
        {"G", true, ' ', 1, {}, kIbanFaux, QStringLiteral("BNPAFRPP"), {mrYes}, "I.B.A.N. incorrect", false, ""},
        {"H", true, ' ', 1, {}, kIban, QStringLiteral("BNPAFRPPXX"), {}, nullptr, false, ""},
        {"I", true, 'E', 99, {}, kIbanDe, QStringLiteral("COBADEFFXXX"), {}, nullptr, true,
         "I|99||DE89370400440532013000|COBADEFFXXX|O"},
        {"J", true, 'T', 1, {}, kIban, {}, {}, nullptr, true, "J|1||FR7630004008230001066901282||O"},
        {"K", true, 'T', 1, {}, kIbanFaux, {}, {mrNo}, "I.B.A.N. incorrect", true, "K|-||||O"},
        {"L", true, ' ', 8, {}, {}, {}, {}, nullptr, true, "L|8||||O"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Sql("DELETE FROM BENEFICIAIRES_PAIEMENTS");
        box.Clear();
        ModeSEPA = c.sepa;
        CodeMetropole = QLatin1Char(c.zone);
        auto w = fenetre(0);
        w->edRaison->setText(QString::fromLatin1(c.nom));
        choisirMode(*w->banque, c.mode);
        w->banque->edRib->setText(c.rib);
        w->banque->edIban->setText(c.iban);
        w->banque->edBic->setText(c.bic);
        // The judge's verdict on what was typed says whether a question is due.
        if (!c.rib.isEmpty() && c.mode == 1) {
            EXPECT_EQ(juge(QStringLiteral("rib"), c.rib), c.question == nullptr);
        }
        if (!c.iban.isEmpty() && c.sepa && c.mode == 1) {
            EXPECT_EQ(juge(QStringLiteral("iban"), c.iban), c.question == nullptr);
        }
        if (!c.bic.isEmpty()) {
            EXPECT_EQ(juge(QStringLiteral("bic"), c.bic), c.enregistre || c.question);
        }
        for (int r : c.reponses) box.QueueAnswer(r);
        EXPECT_EQ(w->Valider(), c.enregistre);
        const QStringList t = textes();
        if (c.question) {
            ASSERT_FALSE(t.isEmpty());
            EXPECT_TRUE(t.first().contains(QString::fromLatin1(c.question))) << t.join('/').toStdString();
        } else if (!c.enregistre) {
            ASSERT_FALSE(t.isEmpty()) << "a refusal says why";
        } else {
            EXPECT_TRUE(t.isEmpty()) << t.join('/').toStdString();
        }
        EXPECT_EQ(benefs().toStdString(), c.enregistre ? c.ligne : "");
        EXPECT_FALSE(poste.dm->InTransaction());
    }
}

// In a year with the switch on, the RIB and bank name are hidden and leaving the IBAN fills the RIB
// with the IBAN's bank, branch, account and key; without it, a mode of classification 2, 8 or 99
// takes the IBAN and BIC and greys the RIB, any other mode the reverse.
TEST_F(Fenetres, BankFieldsFollowTheSwitchAndTheMode) {
    ModeSEPA = true;
    auto w = fenetre(0);
    auto& b = *w->banque;
    EXPECT_TRUE(b.edRib->isHidden());
    EXPECT_TRUE(b.edDomiciliation->isHidden());
    EXPECT_TRUE(b.cbSepa->isChecked());
    choisirMode(b, 1);
    b.edIban->setText(kIban);
    b.RibDepuisIban();
    EXPECT_EQ(b.Rib(), kRib);
    ModeSEPA = false;
    auto v = fenetre(0);
    auto& c = *v->banque;
    struct Cas {
        int mode;
        bool iban;
    };
    for (const Cas k : {Cas{2, true}, Cas{1, false}, Cas{8, true}, Cas{4, false}, Cas{99, true}}) {
        SCOPED_TRACE(k.mode);
        choisirMode(c, k.mode);
        EXPECT_EQ(c.edIban->isEnabled(), k.iban);
        EXPECT_EQ(c.edBic->isEnabled(), k.iban);
        EXPECT_EQ(c.edRib->isEnabled(), !k.iban);
        EXPECT_EQ(c.cbSepa->isChecked(), k.iban);
    }
    // Mode 4 (a cheque, classified 4 elsewhere) is a postal one: its label becomes the bank name;
    // another mode leaves a single blank.
    choisirMode(c, 4);
    choisirMode(c, 1);
    EXPECT_EQ(c.edDomiciliation->text(), QStringLiteral(" "));
    choisirMode(c, 4);
    EXPECT_EQ(c.edDomiciliation->text(), QStringLiteral("CHEQUE"));
}

// What the masks of the RIB and IBAN edits accept, and the value kept: letters and digits only.
TEST_F(Fenetres, BankEditMasks) {
    struct Cas {
        int mode;
        char zone;
        bool iban;
        const char* tape;
        const char* garde;
    };
    const std::vector<Cas> cas = {
        {1, ' ', false, "30004008230001066901282", "30004008230001066901282"},
        {1, ' ', false, "3-0.0 04", "30004"},  // signs are refused
        {1, ' ', false, "30004008230001066901282999", "30004008230001066901282"},
        {1, ' ', false, "3000400823ABC0106690128", "3000400823ABC0106690128"},
        {99, ' ', false, "ES12-ABC 4567", "ES12ABC4567"},
        {1, 'E', false, "GB29NWBK60161331926819", "GB29NWBK60161331926819"},
        {1, ' ', true, "FR76 3000 4008 2300 0106 6901 282", "FR7630004008230001066901282"},
        {1, ' ', true, "fr76-3000", "FR763000"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.tape);
        CodeMetropole = QLatin1Char(c.zone);
        auto w = fenetre(0);
        auto& b = *w->banque;
        choisirMode(b, c.mode);
        b.AppliquerMasques(c.mode);
        QLineEdit* e = c.iban ? b.edIban : b.edRib;
        e->setEnabled(true);
        e->clear();
        e->setFocus();
        e->setCursorPosition(0);
        QTest::keyClicks(e, QString::fromLatin1(c.tape));
        EXPECT_EQ((c.iban ? b.Iban() : b.Rib()).toStdString(), c.garde);
    }
}

// A click anywhere into an empty RIB or IBAN field puts the caret first, so that the digits typed
// next are taken; a field already holding a number keeps the caret where it is clicked.
TEST_F(Fenetres, ClickIntoAnEmptyBankFieldStartsAtTheFirstPosition) {
    for (const bool iban : {false, true}) {
        SCOPED_TRACE(iban);
        auto w = fenetre(0);
        auto& b = *w->banque;
        choisirMode(b, iban ? 99 : 1);
        QLineEdit* e = iban ? b.edIban : b.edRib;
        ASSERT_TRUE(e->isEnabled());
        w->show();
        e->clear();
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() * 2 / 3, e->height() / 2));
        EXPECT_EQ(e->cursorPosition(), 0);
        QTest::keyClicks(e, iban ? QStringLiteral("FR76") : QStringLiteral("30004"));
        EXPECT_EQ(iban ? b.Iban() : b.Rib(), iban ? QStringLiteral("FR76") : QStringLiteral("30004"));
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() - 2, e->height() / 2));
        EXPECT_GT(e->cursorPosition(), 0) << "a filled field is left alone";
    }
}

// The payees' actions follow the grid's focus: Insert adds a payee only while the grid has it, and
// once the focus has moved to a button Insert and Delete do nothing.
TEST_F(Fenetres, PayeeActionsActOnlyWhileTheGridHasTheFocus) {
    auto w = fenetre(0);
    int ajouts = 0;
    w->editerDestinataire = [&ajouts](int, TDestinataire&, const TBeneficiaire&, int) {
        ++ajouts;
        return false;
    };
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->pcDetailBenef->setCurrentIndex(1);
    EXPECT_FALSE(w->ActionAjouter->isEnabled());
    w->sgDestinataires->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(w->ActionAjouter->isEnabled());
    QTest::keyClick(w->sgDestinataires, Qt::Key_Insert);
    EXPECT_EQ(ajouts, 1);
    w->btOK->setFocus();
    QApplication::processEvents();
    for (QAction* a : {w->ActionAjouter, w->ActionModifier, w->ActionSupprimer}) EXPECT_FALSE(a->isEnabled());
    QTest::keyClick(w->btOK, Qt::Key_Insert);
    QTest::keyClick(w->btOK, Qt::Key_Delete);
    EXPECT_EQ(ajouts, 1);
    EXPECT_TRUE(box.Messages().empty());
}

// Abroad (zone "E") and for mode 99 the account is free-form: the same-account dialog shows it whole,
// as typed, where the French groups would cut it.
TEST_F(Fenetres, SameAccountShowsAFreeFormAccountWhole) {
    const QString compte = QStringLiteral("GB29NWBK6016133192681912345678");
    CodeMetropole = QLatin1Char('E');
    auto premier = fenetre(0);
    premier->edRaison->setText(QStringLiteral("PREMIER"));
    choisirMode(*premier->banque, 1);
    premier->banque->edRib->setText(compte);
    ASSERT_TRUE(premier->Valider());
    auto w = fenetre(0);
    w->edRaison->setText(QStringLiteral("SECOND"));
    choisirMode(*w->banque, 1);
    w->banque->edRib->setText(compte);
    EXPECT_TRUE(w->Valider());
    EXPECT_EQ(memeCompte, QStringList{compte + QStringLiteral(": PREMIER")});
}

// The same-account dialog, as a save opens it, shows the account whole from its first digit and the
// other beneficiary's name and town.
TEST_F(Fenetres, SameAccountDialogOpensWideEnoughForTheAccount) {
    auto premier = fenetre(0);
    premier->edRaison->setText(QStringLiteral("PREMIER"));
    choisirMode(*premier->banque, 1);
    premier->banque->edRib->setText(kRib);
    premier->banque->edDomiciliation->setText(QStringLiteral("BNP PARIS"));
    ASSERT_TRUE(premier->Valider());
    TfrmDetailBeneficiaire w(*poste.dm, dm, kEtablissements);
    ASSERT_TRUE(w.Preparer(0, 0, QString(), QStringLiteral("0750002B")));
    w.edRaison->setText(QStringLiteral("SECOND"));
    choisirMode(*w.banque, 1);
    w.banque->edRib->setText(kRib);
    w.banque->edDomiciliation->setText(QStringLiteral("BNP PARIS"));
    bool vu = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmBeneficiairesDeMemeRib*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        vu = true;
        EXPECT_TRUE(d->edRib->text().startsWith(QStringLiteral("30004"))) << d->edRib->text().toStdString();
        EXPECT_TRUE(MontreEntier(d->edRib));
        EXPECT_TRUE(ColonnesEnVue(d->grille));
        d->btAnnuler->click();
    });
    EXPECT_FALSE(w.Valider());
    EXPECT_TRUE(vu);
}

// Each of the three dialogs has its Aide button, which closes nothing; the beneficiary window's help
// follows the page shown.
TEST_F(Fenetres, DialogsHaveTheirHelpButtonAndContexts) {
    auto w = fenetre(0);
    for (int page : {0, 1, 2}) {
        w->pcDetailBenef->setCurrentIndex(page);
        EXPECT_EQ(w->HelpContext(), 511 + page);
    }
    TfrmDetailDestinataire d(*poste.dm, dm);
    TDestinataire dest;
    d.Preparer(0, dest, w->Beneficiaire(), -1);
    TfrmBeneficiairesDeMemeRib m(QStringLiteral("B"), kRib, {QStringLiteral("PREMIER (LYON)")});
    EXPECT_EQ(TfrmDetailDestinataire::kAide, 515);
    EXPECT_EQ(TfrmBeneficiairesDeMemeRib::kAide, 514);
    for (QDialog* f : std::initializer_list<QDialog*>{w.get(), &d, &m}) {
        QPushButton* aide = f == w.get() ? w->btAide : f == &d ? d.btAide : m.btAide;
        f->show();
        EXPECT_TRUE(aide->isVisible());
        EXPECT_EQ(aide->text(), QStringLiteral("&Aide"));
        aide->click();
        EXPECT_TRUE(f->isVisible()) << "Aide closes nothing";
        f->hide();
    }
}

// Names refused before anything is written: no establishment (99), no name (100), a payee's name
// (101), another beneficiary's name in the establishment (96).
TEST_F(Fenetres, NamesRefused) {
    Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, "
        "RAISON_SOCIALE) VALUES (1, '0750002B', '90001B', 'C', 'LIBRAIRIE')");
    struct Cas {
        const char* nom;
        bool sansEtab;
        const char* destinataire;
        int message;
    };
    for (const Cas c : {Cas{"X", true, nullptr, 99}, Cas{"  ", false, nullptr, 100}, Cas{"FACTOR", false, "FACTOR", 101},
                        Cas{"LIBRAIRIE", false, nullptr, 96}}) {
        SCOPED_TRACE(c.message);
        box.Clear();
        auto w = fenetre(0);
        w->edRaison->setText(QString::fromLatin1(c.nom));
        if (c.sansEtab) w->cbEtablissement->setCurrentIndex(-1);
        if (c.destinataire) {
            w->editerDestinataire = [&c](int, TDestinataire& d, const TBeneficiaire&, int) {
                d.Setraison_sociale(QString::fromLatin1(c.destinataire));
                return true;
            };
            w->Ajouter();
        }
        EXPECT_FALSE(w->Valider());
        ASSERT_EQ(box.Messages().size(), 1u);
        EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(c.message));
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM BENEFICIAIRES_PAIEMENTS"), 1);
    }
}

// The same account held by another beneficiary of the establishment: Ignore saves, Cancel refuses.
TEST_F(Fenetres, SameAccountIgnoreOrCancel) {
    Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, "
        "RAISON_SOCIALE, VILLE, RIB, MODE_PAIEMENT_ID, SEPA) VALUES (1, '0750002B', '90001B', 'C', 'PREMIER', 'LYON', "
        "'30004008230001066901282', 1, 'N')");
    for (int reponse : {mrCancel, mrIgnore}) {
        SCOPED_TRACE(reponse);
        memeCompte.clear();
        reponseMemeCompte = reponse;
        auto w = fenetre(0);
        w->edRaison->setText(QStringLiteral("SECOND"));
        choisirMode(*w->banque, 1);
        w->banque->edRib->setText(kRib);
        EXPECT_EQ(w->Valider(), reponse == mrIgnore);
        EXPECT_EQ(memeCompte, QStringList{QStringLiteral("30004 00823 00010669012 82: PREMIER (LYON)")});
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM BENEFICIAIRES_PAIEMENTS WHERE RAISON_SOCIALE = 'SECOND'"),
                  reponse == mrIgnore ? 1 : 0);
    }
    TfrmBeneficiairesDeMemeRib d(QStringLiteral("D"), kRib, {QStringLiteral("PREMIER (LYON)"), QStringLiteral("AUTRE")});
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Destinataires de même n° de compte"));
    EXPECT_EQ(d.grille->rowCount(), 2);
    EXPECT_EQ(d.grille->item(0, 1)->text(), QStringLiteral("LYON"));
    EXPECT_EQ(d.grille->item(1, 0)->text(), QStringLiteral("AUTRE"));
    QTimer::singleShot(0, d.btIgnorer, &QPushButton::click);
    EXPECT_EQ(d.exec(), mrIgnore);
}

// A beneficiary created with two payees: one number, the payees stored with it; the number follows
// the establishment's own creations.
TEST_F(Fenetres, CreationStoresThePayeesWithTheBeneficiary) {
    auto w = fenetre(0);
    w->edRaison->setText(QStringLiteral("IMPRIMERIE"));
    int n = 0;
    w->editerDestinataire = [&n](int, TDestinataire& d, const TBeneficiaire&, int) {
        d.Setraison_sociale(n++ == 0 ? QStringLiteral("FACTOR") : QStringLiteral("BANQUE"));
        d.Setville(QStringLiteral("PARIS"));
        return true;
    };
    w->Ajouter();
    w->Ajouter();
    box.QueueAnswer(mrNo);
    w->SupprimerDestinataire(1);
    EXPECT_EQ(w->sgDestinataires->rowCount(), 2) << "No to 73 keeps it";
    box.QueueAnswer(mrYes);
    w->SupprimerDestinataire(1);
    EXPECT_EQ(w->sgDestinataires->rowCount(), 1);
    EXPECT_EQ(w->Beneficiaire().Destinataires().Count(), 1);
    ASSERT_TRUE(w->Valider());
    EXPECT_EQ(Lignes("SELECT B.NUMERO, B.ORIGINE, D.RAISON_SOCIALE, D.VILLE FROM BENEFICIAIRES_PAIEMENTS B JOIN "
                     "DESTINATAIRES_PAIEMENTS D ON D.BENEFICIAIRE_PAIEMENT_ID = B.BENEFICIAIRE_PAIEMENT_ID")
                  .toStdString(),
              "90001B|C|FACTOR|PARIS");
    EXPECT_EQ(w->EtablissementRetour(), QStringLiteral("0750002B"));
}

// The payee window's name rules (100, 103, 104, 105, the last counting a payee removed meanwhile),
// then a good payee taking the typed values.
TEST_F(Fenetres, PayeeWindowRules) {
    TBeneficiaire b;
    b.Setraison_sociale(QStringLiteral("IMPRIMERIE"));
    auto& ancien = dynamic_cast<TDestinataire&>(b.Destinataires().AddEtat(isUnchanged));
    ancien.Setraison_sociale(QStringLiteral("RETIRE"));
    b.Destinataires().Supprimer(0);
    struct Cas {
        const char* nom;
        int message;
    };
    for (const Cas c : {Cas{"", 100}, Cas{"IMPRIMERIE", 103}, Cas{"DIVERS CREANCIERS", 104}, Cas{"RETIRE", 105}}) {
        SCOPED_TRACE(c.message);
        box.Clear();
        TDestinataire d;
        TfrmDetailDestinataire w(*poste.dm, dm);
        w.Preparer(0, d, b, -1);
        w.cbRaison->setEditText(QString::fromLatin1(c.nom));
        EXPECT_FALSE(w.Valider());
        ASSERT_EQ(box.Messages().size(), 1u);
        EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(c.message));
        EXPECT_TRUE(d.raison_sociale().isEmpty());
    }
    TDestinataire d;
    TfrmDetailDestinataire w(*poste.dm, dm);
    w.Preparer(0, d, b, -1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ajout d'un destinataire"));
    w.cbRaison->setEditText(QStringLiteral("FACTOR"));
    w.edVille->setText(QStringLiteral("LILLE"));
    choisirMode(*w.banque, 1);
    w.banque->edRib->setText(kRib);
    ASSERT_TRUE(w.Valider());
    EXPECT_EQ(d.raison_sociale(), QStringLiteral("FACTOR"));
    EXPECT_EQ(d.rib(), kRib);
    EXPECT_EQ(d.mode_paiement_id(), 1);
    EXPECT_FALSE(d.SEPA());
    // The payee may not take its beneficiary's RIB.
    b.Setrib(kRib);
    TDestinataire e;
    TfrmDetailDestinataire v(*poste.dm, dm);
    v.Preparer(0, e, b, -1);
    v.cbRaison->setEditText(QStringLiteral("AUTRE"));
    choisirMode(*v.banque, 1);
    v.banque->edRib->setText(kRib);
    box.Clear();
    EXPECT_FALSE(v.Valider());
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(106));
}

// In a year with the SEPA switch on, a payee paid by transfer is laid out as its beneficiary is (RIB
// and bank name hidden, IBAN and BIC open, the SEPA box ticked) and is stored with its IBAN.
TEST_F(Fenetres, PayeeOfASepaYearKeepsItsIban) {
    ModeSEPA = true;
    auto w = fenetre(0);
    w->edRaison->setText(QStringLiteral("IMPRIMERIE"));
    choisirMode(*w->banque, 1);
    w->banque->edIban->setText(kIban);
    w->banque->edBic->setText(QStringLiteral("BNPAFRPP"));
    bool vu = false;
    w->editerDestinataire = [&](int mode, TDestinataire& d, const TBeneficiaire& b, int index) {
        TfrmDetailDestinataire p(*poste.dm, dm);
        p.Preparer(mode, d, b, index);
        p.cbRaison->setEditText(QStringLiteral("FACTOR"));
        choisirMode(*p.banque, 1);
        EXPECT_TRUE(p.banque->edIban->isEnabled());
        EXPECT_TRUE(p.banque->edBic->isEnabled());
        EXPECT_TRUE(p.banque->edRib->isHidden());
        EXPECT_TRUE(p.banque->cbSepa->isChecked());
        p.banque->edIban->setText(kIbanDe);
        p.banque->edBic->setText(QStringLiteral("COBADEFFXXX"));
        p.btOK->click();
        vu = true;
        EXPECT_EQ(p.result(), QDialog::Accepted) << textes().join('/').toStdString();
        return p.result() == QDialog::Accepted;
    };
    w->Ajouter();
    ASSERT_TRUE(vu);
    ASSERT_TRUE(w->Valider()) << textes().join('/').toStdString();
    EXPECT_EQ(Lignes("SELECT D.RAISON_SOCIALE, D.MODE_PAIEMENT_ID, COALESCE(D.IBAN, ''), COALESCE(D.BIC, ''), D.SEPA "
                     "FROM DESTINATAIRES_PAIEMENTS D")
                  .toStdString(),
              "FACTOR|1|DE89370400440532013000|COBADEFFXXX|O");
}

// The beneficiary window's establishment and payment mode, and the payee window's mode, narrow and
// erase as typed.
TEST_F(Fenetres, TypedCombosNarrowAndErase) {
    auto w = fenetre(0);
    qor::testing::ExpectNarrowsAndErases(w->cbEtablissement);
    qor::testing::ExpectNarrowsAndErases(w->banque->cbModePaiement);
    TBeneficiaire b;
    TDestinataire d;
    TfrmDetailDestinataire p(*poste.dm, dm);
    p.Preparer(0, d, b, -1);
    qor::testing::ExpectNarrowsAndErases(p.banque->cbModePaiement);
}

// Modified while another user deletes it: found by its id, not by its number (90001B recurs in the
// annex), the save is refused with 249 and nothing of its payees is written.
TEST_F(Fenetres, BeneficiaryDeletedWhileModifiedIsRefused) {
    Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, "
        "RAISON_SOCIALE) VALUES (1, '0750002B', '90001B', 'C', 'PREMIER'), (2, '0750003C', '90001B', 'C', 'AUTRE')");
    auto w = fenetre(1, 1);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Modification d'un bénéficiaire"));
    EXPECT_FALSE(w->cbEtablissement->isEnabled());
    EXPECT_TRUE(w->edRaison->isEnabled());
    w->edAdresse1->setText(QStringLiteral("2 RUE NEUVE"));
    w->editerDestinataire = [](int, TDestinataire& d, const TBeneficiaire&, int) {
        d.Setraison_sociale(QStringLiteral("FACTOR"));
        return true;
    };
    w->Ajouter();
    Sql("DELETE FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = 1");
    EXPECT_FALSE(w->Valider());
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(249));
    bool journal = false;
    for (const auto& l : poste.log)
        journal = journal || l.texte.contains(QString::fromUtf8("vient d'être supprimé par un autre utilisateur"));
    EXPECT_TRUE(journal);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DESTINATAIRES_PAIEMENTS"), 0);
    EXPECT_EQ(Texte("SELECT COALESCE(ADRESSE1, '') FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = 2"),
              QString());
    EXPECT_FALSE(poste.dm->InTransaction());
}

// A modification saved: the address and a new payee; a received beneficiary keeps its name, and
// another user's rename meanwhile is refused (240).
TEST_F(Fenetres, ModificationSavesAndKeepsTheOtherUsersChange) {
    Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, "
        "RAISON_SOCIALE) VALUES (1, '0750002B', '90001B', 'C', 'PREMIER'), (2, '0750002B', '00012X', 'O', 'RECU')");
    {
        auto w = fenetre(1, 2);
        EXPECT_FALSE(w->edRaison->isEnabled()) << "received: name locked";
    }
    auto w = fenetre(1, 1);
    w->edAdresse1->setText(QStringLiteral("2 RUE NEUVE"));
    ASSERT_TRUE(w->Valider());
    EXPECT_EQ(Texte("SELECT ADRESSE1 FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = 1"),
              QStringLiteral("2 RUE NEUVE"));
    auto v = fenetre(1, 1);
    v->edAdresse1->setText(QStringLiteral("3 RUE NEUVE"));
    Sql("UPDATE BENEFICIAIRES_PAIEMENTS SET RAISON_SOCIALE = 'RENOMME' WHERE BENEFICIAIRE_PAIEMENT_ID = 1");
    box.Clear();
    EXPECT_FALSE(v->Valider());
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(240));
    EXPECT_EQ(Texte("SELECT ADRESSE1 FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = 1"),
              QStringLiteral("2 RUE NEUVE"));
}

// Two workstations open the same beneficiary; A saves first. B's save is refused with 240 and writes
// nothing (A's row and payees as A left them), the window staying open with what B typed; B opens it
// again, types his change again and saves: accepted, A's change kept.
TEST_F(Fenetres, TheLaterOfTwoSavesOfABeneficiaryIsRefusedThenAcceptedAfterAReload) {
    Poste autre;
    TdmBeneficiaire dm2{*autre.dm, College()};
    using Saisie = std::function<void(TfrmDetailBeneficiaire&)>;
    const auto destinataire = [](const char* ville) -> Saisie {
        return [ville](TfrmDetailBeneficiaire& w) {
            w.editerDestinataire = [ville](int, TDestinataire& d, const TBeneficiaire&, int) {
                d.Setville(QString::fromLatin1(ville));
                return true;
            };
            w.ModifierDestinataire(0);
        };
    };
    const Saisie ajout = [](TfrmDetailBeneficiaire& w) {
        w.editerDestinataire = [](int, TDestinataire& d, const TBeneficiaire&, int) {
            d.Setraison_sociale(QStringLiteral("BANQUE"));
            return true;
        };
        w.Ajouter();
    };
    const Saisie retrait = [this](TfrmDetailBeneficiaire& w) {
        box.QueueAnswer(mrYes);
        w.SupprimerDestinataire(0);
    };
    const Saisie ville = [](TfrmDetailBeneficiaire& w) { w.edVille->setText(QStringLiteral("LYON")); };
    const Saisie adresse = [](TfrmDetailBeneficiaire& w) { w.edAdresse1->setText(QStringLiteral("3 RUE NEUVE")); };
    const struct Cas {
        const char* quoi;
        Saisie a, b;
        const char* garde;  // what A changed, which B's accepted save keeps
    } cas[] = {
        {"A adds a payee, B the address", ajout, adresse,
         "(SELECT GROUP_CONCAT(RAISON_SOCIALE ORDER BY RAISON_SOCIALE) FROM DESTINATAIRES_PAIEMENTS D WHERE "
         "D.BENEFICIAIRE_PAIEMENT_ID = B.BENEFICIAIRE_PAIEMENT_ID)"},
        {"A a payee's town, B the address", destinataire("LILLE"), adresse,
         "(SELECT GROUP_CONCAT(VILLE) FROM DESTINATAIRES_PAIEMENTS D WHERE D.BENEFICIAIRE_PAIEMENT_ID = "
         "B.BENEFICIAIRE_PAIEMENT_ID)"},
        {"A removes the payee, B changes its town and the address", retrait,
         [&](TfrmDetailBeneficiaire& w) {
             destinataire("NANTES")(w);
             adresse(w);
         },
         "(SELECT COUNT(*) FROM DESTINATAIRES_PAIEMENTS D WHERE D.BENEFICIAIRE_PAIEMENT_ID = B.BENEFICIAIRE_PAIEMENT_ID)"},
        {"A the town, B the address", ville, adresse, "B.VILLE"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        PreparerBase();
        Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, "
            "RAISON_SOCIALE, VILLE) VALUES (1, '0750002B', '90001B', 'C', 'PREMIER', 'PARIS')");
        Sql("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE, "
            "VILLE) VALUES (5, 1, 'FACTOR', 'PARIS')");
        const auto etat = [] {
            return Lignes("SELECT CONCAT_WS('|', RAISON_SOCIALE, ADRESSE1, VILLE) FROM BENEFICIAIRES_PAIEMENTS UNION ALL "
                          "SELECT CONCAT_WS('|', RAISON_SOCIALE, VILLE) FROM (SELECT * FROM DESTINATAIRES_PAIEMENTS "
                          "ORDER BY RAISON_SOCIALE) D");
        };
        const auto garde = [&] {
            return Texte(QStringLiteral("SELECT %1 FROM BENEFICIAIRES_PAIEMENTS B WHERE B.BENEFICIAIRE_PAIEMENT_ID = 1")
                             .arg(QString::fromUtf8(k.garde)));
        };
        const QString avant = etat();
        auto a = fenetre(1, 1);
        auto b = fenetreDe(*autre.dm, dm2, 1, 1);
        k.a(*a);
        ASSERT_TRUE(a->Valider());
        const QString apresA = etat(), gardeA = garde();
        ASSERT_NE(apresA, avant);
        k.b(*b);
        const QString tapeB = b->edAdresse1->text();
        box.Clear();
        EXPECT_FALSE(b->Valider());
        EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(240));
        EXPECT_EQ(etat(), apresA);
        EXPECT_EQ(b->edAdresse1->text(), tapeB);
        EXPECT_FALSE(autre.dm->InTransaction());

        auto encore = fenetreDe(*autre.dm, dm2, 1, 1);
        k.b(*encore);
        ASSERT_TRUE(encore->Valider());
        EXPECT_NE(etat(), apresA);
        EXPECT_EQ(garde(), gardeA);
    }
}

// The miscellaneous creditors show no payee; a beneficiary, or a payee, already used in a payment
// keeps its name.
TEST_F(Fenetres, LockedNamesAndTheMiscellaneousCreditors) {
    Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, "
        "RAISON_SOCIALE) VALUES (1, '0750002B', '00000A', 'O', 'DIVERS CREANCIERS'), (2, '0750002B', '90001B', 'C', "
        "'PAYE')");
    Sql("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE) "
        "VALUES (5, 1, 'CACHE'), (6, 2, 'FACTOR')");
    Sql("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) VALUES (1, '0750002B', 'M', 2)");
    Sql("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, "
        "DESTINATAIRE_PAIEMENT_ID, TYPE_DESTINATAIRE_ID, MONTANT) VALUES (1, 1, 2, 6, 'D', 10)");
    auto divers = fenetre(2, 1);
    EXPECT_EQ(divers->Beneficiaire().Destinataires().Count(), 0);
    EXPECT_EQ(divers->sgDestinataires->rowCount(), 1);
    EXPECT_EQ(divers->sgDestinataires->item(0, 0), nullptr) << "one empty row";
    EXPECT_FALSE(divers->btOK->isVisibleTo(divers.get()));
    auto paye = fenetre(1, 2);
    EXPECT_FALSE(paye->edRaison->isEnabled());
    ASSERT_EQ(paye->sgDestinataires->rowCount(), 1);
    EXPECT_EQ(paye->sgDestinataires->item(0, 0)->text(), QStringLiteral("FACTOR"));
    TfrmDetailDestinataire d(*poste.dm, dm);
    d.Preparer(1, paye->Beneficiaire().Destinataires().GetDestinataire(0), paye->Beneficiaire(), 0);
    EXPECT_FALSE(d.cbRaison->isEnabled());
    // Used in a payment, it cannot be removed.
    box.QueueAnswer(mrYes);
    paye->SupprimerDestinataire(0);
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(102));
    EXPECT_EQ(paye->sgDestinataires->rowCount(), 1);
}

}  // namespace

// A beneficiary deleted by another workstation is named by its number, then message 94; the
// window does not open.
TEST_F(Fenetres, VanishedBeneficiaryIsNamedBeforeMessage94) {
    TfrmDetailBeneficiaire w(*poste.dm, dm, kEtablissements);
    EXPECT_FALSE(w.Preparer(1, 987654321, QString(), QString(), QStringLiteral("90099Z")));
    EXPECT_EQ(textes(), QStringList({QString::fromUtf8("Aucune occurrence n'a été trouvée pour le bénéficiaire [90099Z]."),
                                     QString::fromUtf8("La recherche du bénéficiaire n'a pas abouti.")}));
}

// A payee's name typed in small letters comes out in capitals, so that the miscellaneous creditors
// typed so are refused (104) and any other name is kept as the lists show it.
TEST_F(Fenetres, PayeeNameTypedComesInCapitals) {
    TBeneficiaire b;
    b.Setraison_sociale(QStringLiteral("IMPRIMERIE"));
    for (const char* tape : {"divers creanciers", "factor nord"}) {
        SCOPED_TRACE(tape);
        box.Clear();
        TDestinataire d;
        TfrmDetailDestinataire w(*poste.dm, dm);
        w.Preparer(0, d, b, -1);
        const auto vue = qor::testing::TaperDansCombo(w.cbRaison, QString::fromLatin1(tape), true);
        EXPECT_EQ(vue.texte, QString::fromLatin1(tape).toUpper());
        const bool accepte = w.Valider();
        if (QByteArray(tape) == "divers creanciers") {
            EXPECT_FALSE(accepte);
            ASSERT_EQ(box.Messages().size(), 1u);
            EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(104));
        } else {
            EXPECT_TRUE(accepte);
            EXPECT_EQ(d.raison_sociale(), QStringLiteral("FACTOR NORD"));
        }
    }
}

// Each text takes at most what its column holds, so a long address is cut while typed instead of
// refusing the whole save; the turnover page opens, its four amounts greyed.
TEST_F(Fenetres, FieldsTakeTheirColumnsLengthAndTheTurnoverPageOpens) {
    auto w = fenetre(0);
    struct Cas {
        QLineEdit* champ;
        int longueur;
    };
    for (const Cas c : {Cas{w->edRaison, 100}, Cas{w->edAdresse1, 60}, Cas{w->edAdresse2, 60},
                        Cas{w->edCodePostal, 10}, Cas{w->edVille, 60}, Cas{w->banque->edDomiciliation, 60}}) {
        c.champ->clear();
        QTest::keyClicks(c.champ, QString(c.longueur + 5, QLatin1Char('A')));
        EXPECT_EQ(c.champ->text().size(), c.longueur);
    }
    TDestinataire d;
    TBeneficiaire b;
    TfrmDetailDestinataire p(*poste.dm, dm);
    p.Preparer(0, d, b, -1);
    EXPECT_EQ(p.edVille->maxLength(), 60);
    EXPECT_EQ(p.banque->edDomiciliation->maxLength(), 60);

    w->show();
    w->pcDetailBenef->setCurrentIndex(2);
    EXPECT_EQ(w->pcDetailBenef->currentIndex(), 2);
    EXPECT_TRUE(w->edCAGlobal->isVisible());
    for (QLineEdit* e : {w->edCAGlobal, w->edCAAvecOrdo, w->edCACptes443, w->edCAAutresCptes}) {
        EXPECT_FALSE(e->isEnabled());
        EXPECT_EQ(e->text(), QStringLiteral("0.00"));
    }
}

// Another user holds the beneficiary's row: the save waits past the lock time-out and says so (240)
// before its 249, nothing written; the lock released, the same values save.
TEST_F(Fenetres, LockHeldByAnotherUserShows240Then249) {
    Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, ORIGINE, "
        "RAISON_SOCIALE, VILLE) VALUES (1, '0750002B', '90001B', 'C', 'PREMIER', 'PARIS')");
    auto w = fenetre(1, 1);
    w->edVille->setText(QStringLiteral("LYON"));
    Poste autre;
    autre.dm->MyConnection().Execute(QStringLiteral("START TRANSACTION"));
    autre.dm->MyConnection().Execute(QStringLiteral("SELECT * FROM BENEFICIAIRES_PAIEMENTS FOR UPDATE"));
    poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    box.Clear();
    EXPECT_FALSE(w->Valider());
    autre.dm->MyConnection().Execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(textes(), QStringList({poste.dm->GetMessageTexte(240), poste.dm->GetMessageTexte(249)}));
    EXPECT_EQ(Texte("SELECT VILLE FROM BENEFICIAIRES_PAIEMENTS"), QStringLiteral("PARIS"));
    EXPECT_FALSE(poste.dm->InTransaction());
    box.Clear();
    EXPECT_TRUE(w->Valider());
    EXPECT_EQ(Texte("SELECT VILLE FROM BENEFICIAIRES_PAIEMENTS"), QStringLiteral("LYON"));
}
