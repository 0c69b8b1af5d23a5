// The beneficiaries' list: "00000A" only viewed; a used beneficiary refused (93), an unused one
// deleted with its payees and the list on the neighbouring row; a user of one establishment sees
// only its beneficiaries under "Tout"; the print with its payees read back by pdftotext.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QProcess>
#include "framework/ui/tests/support_application.h"
#include "db/testing/test_database.h"
#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "ledrin/payments/tests/support_payments.h"
#include "ledrin/payments/ui/tests/support_payments_ui.h"
#include "ledrin/payments/ui/beneficiaries_list_window.h"
#include "platform/report/document.h"

using namespace payments_test;
using namespace qor;
using namespace qor::ledrin::payments;

namespace {

// Drives the beneficiaries' list window against a test database holding four beneficiaries, two
// payees and one manual payment. SetUp writes those rows and opens the session, ouvrir builds a
// refreshed window, and ids turns its grid into one string, so a single comparison checks both
// which rows are listed and their order. The tests then trigger the window's actions as a user
// would, with message boxes answered from a queue filled beforehand. The print choice, the preview
// and the detail window are replaced by callbacks that record what they receive. Results are read
// back from the grid, the boxes, the tables and the rendered report.
class ListeBenef : public FenetrePaiements {
  protected:
    void SetUp() override {
        ViderBase();
        // Each beneficiary has its part: 1 carries the number "00000A", 2 will be used by a
        // payment, 3 has a RIB and two payees, and 4 is the only one of establishment 0750001A.
        Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
            "RIB, DOMICILIATION, SEPA) VALUES (1, '0750002B', '00000A', 'DIVERS CREANCIERS', NULL, NULL, 'N'), "
            "(2, '0750002B', '90001B', 'LIBRAIRIE DUPONT', NULL, NULL, 'N'), "
            "(3, '0750002B', '90002C', 'PAPETERIE MARTIN', '30004000010000000000112', 'BNP PARIS', 'N'), "
            "(4, '0750001A', '90003D', 'BOULANGERIE DU LYCEE', NULL, NULL, 'N')");
        Sql("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE, "
            "VILLE) VALUES (10, 3, 'IMPRIMERIE ALPHA', 'LYON'), (11, 3, 'IMPRIMERIE BETA', 'NICE')");
        Sql("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID) VALUES (1, '0750002B', 'M')");
        // This payment is what makes beneficiary 2 a used one. Compte supplies the liaison account
        // put in place of %1, and PAIEMENT_ID 1 points to the payment inserted just before.
        Sql(QStringLiteral("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, BENEFICIAIRE_PAIEMENT_ID, "
                           "TYPE_DESTINATAIRE_ID, COMPTE_LIAISON_ID, DATE_VALIDATION) VALUES (1, 1, 10, 2, 'B', %1, "
                           "'2018-06-10')")
                .arg(Compte(QStringLiteral("0750002B"), QStringLiteral("4011"))));
        OuvrirSession();
    }
    // The window has no parent, so the returned unique_ptr is its only owner. Mode and options are
    // set before the refresh, so the first list is already filled under them.
    static std::unique_ptr<TfrmVisuBenef> ouvrir(const QStringList& etabs = kTous, TFormMode mode = fmReadWrite) {
        auto w = std::make_unique<TfrmVisuBenef>(nullptr, etabs);
        w->SetFormMode(mode);
        w->SetVisuOptions(voSelectionner | voTrier | voAtteindre);
        w->RafraichirListe();
        return w;
    }
    // Column 0 of the grid holds the beneficiary's id. Rows are read from top to bottom and joined
    // by spaces, so the four rows of SetUp give "4 1 2 3" and an empty list gives an empty string.
    static QString ids(TfrmVisuBenef& w) {
        QStringList r;
        QAbstractItemModel* m = w.DBGrid_VisuListe->model();
        for (int i = 0; i < m->rowCount(); ++i) r << m->index(i, 0).data().toString();
        return r.join(QLatin1Char(' '));
    }
};

}  // namespace

TEST_F(ListeBenef, TheMiscellaneousCreditorsAreOnlyViewed) {
    auto w = ouvrir();
    // This order fits the names (BOULANGERIE, DIVERS, LIBRAIRIE, PAPETERIE). The row numbers used
    // further down depend on it: row 2 is beneficiary 2 and row 3 is beneficiary 3.
    EXPECT_EQ(ids(*w).toStdString(), "4 1 2 3");
    // The payment mode's and the bank's captions are not cut.
    QHeaderView* h = w->DBGrid_VisuListe->horizontalHeader();
    // The widths are measured with the header's own font, so the comparison holds whatever font
    // the platform picks.
    const QFontMetrics fm(h->font());
    EXPECT_GT(h->sectionSize(4), fm.horizontalAdvance(QStringLiteral("Mode de paiement")));
    EXPECT_GT(h->sectionSize(5), fm.horizontalAdvance(QStringLiteral("Domiciliation")));
    struct Cas {
        std::int64_t id;
        bool modifiable;
    } cas[] = {{1, false}, {3, true}};
    for (const Cas& c : cas) {
        w->Positionner(c.id);
        // The refresh reloads the list and must come back to the same beneficiary, which the next
        // check confirms before the actions are looked at.
        w->RafraichirListe();
        EXPECT_EQ(w->GetIdCourant(), c.id);
        EXPECT_TRUE(w->ActionVisualiser->isEnabled()) << c.id;
        EXPECT_EQ(w->ActionModifier->isEnabled(), c.modifiable) << c.id;
        EXPECT_EQ(w->ActionSupprimer->isEnabled(), c.modifiable) << c.id;
    }
    // The account as the list shows it: a RIB in its four parts with its bank, an IBAN with its BIC.
    Sql("UPDATE BENEFICIAIRES_PAIEMENTS SET SEPA = 'O', IBAN = 'FR7630004008230001066901282', BIC = 'BNPAFRPP' "
        "WHERE BENEFICIAIRE_PAIEMENT_ID = 2");
    w->RafraichirListe();
    QAbstractItemModel* m = w->DBGrid_VisuListe->model();
    // Column 5 shows the bank and column 6 the account. With SEPA 'O' these are the BIC and the
    // IBAN in groups of four, the last one shorter: the 27 characters end in "6901 282".
    EXPECT_EQ((m->index(2, 5).data().toString() + QLatin1Char('|') + m->index(2, 6).data().toString()).toStdString(),
              "BNPAFRPP|FR76 3000 4008 2300 0106 6901 282");
    // Beneficiary 3 stays at SEPA 'N', so its 23 characters are cut 5, 5, 11 and 2: 30004, 00001,
    // 00000000001, 12.
    EXPECT_EQ((m->index(3, 5).data().toString() + QLatin1Char('|') + m->index(3, 6).data().toString()).toStdString(),
              "BNP PARIS|30004 00001 00000000001 12");
    auto lecture = ouvrir(kTous, fmReadOnly);
    // An action's visibility is its own property and does not depend on the window being shown, so
    // these checks work on a window that never appears.
    EXPECT_FALSE(lecture->ActionAjouter->isVisible());
    EXPECT_FALSE(lecture->ActionSupprimer->isVisible());
    EXPECT_TRUE(lecture->ActionVisualiser->isEnabled());
}

TEST_F(ListeBenef, AUsedBeneficiaryIsKeptAnUnusedOneGoesWithItsPayees) {
    auto w = ouvrir();
    w->Positionner(2);
    w->RafraichirListe();
    // Answers are used in the order queued: Yes to the confirmation, then OK to the refusal. They
    // must be queued before the trigger, which runs the whole exchange before it returns.
    box.QueueAnswer(mrYes);
    box.QueueAnswer(mrOk);
    w->ActionSupprimer->trigger();
    ASSERT_EQ(box.Messages().size(), 2u);
    EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("Suppression interdite"))) << box.Last().text.toStdString();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = 2"), 1);
    // A refused deletion leaves the user on the row he tried to delete.
    EXPECT_EQ(w->GetIdCourant(), 2);

    // Asked and not confirmed: nothing goes.
    w->Positionner(3);
    box.QueueAnswer(mrNo);
    w->ActionSupprimer->trigger();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = 3"), 1);

    box.QueueAnswer(mrYes);
    // The earlier No left beneficiary 3 current, so the same action can be triggered again without
    // positioning.
    w->ActionSupprimer->trigger();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = 3"), 0);
    // Payees 10 and 11 both belonged to beneficiary 3; a count above zero would mean orphans left
    // behind.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DESTINATAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = 3"), 0);
    EXPECT_EQ(ids(*w).toStdString(), "4 1 2");
    EXPECT_EQ(w->GetIdCourant(), 2);  // the last row gone: the one before it
    EXPECT_FALSE(poste.dm->InTransaction());

    // The data module refuses the miscellaneous creditors whatever the window offers.
    EXPECT_EQ(w->Module().SupprimerBeneficiaire(1).message, 93);
    // No beneficiary has the id 999, so the answer is 94, distinct from the 93 given for a row
    // that exists but may not go.
    EXPECT_EQ(w->Module().SupprimerBeneficiaire(999).message, 94);
    EXPECT_FALSE(poste.dm->InTransaction());
}

// A beneficiary deleted meanwhile (here by the data module's own deletion, as another workstation
// would) is named by its number before message 94.
TEST_F(ListeBenef, DeletingABeneficiaryAlreadyGoneNamesItBeforeMessage94) {
    auto w = ouvrir();
    w->Positionner(4);
    w->RafraichirListe();
    ASSERT_EQ(w->GetIdCourant(), 4);
    // Deleting through the module does not refresh the grid, so beneficiary 4 is still the current
    // row when the window's own action runs.
    ASSERT_TRUE(w->Module().SupprimerBeneficiaire(4).Ecrit());
    box.QueueAnswer(mrYes);
    w->ActionSupprimer->trigger();
    QStringList textes;
    for (const auto& m : box.Messages()) textes << m.text;
    ASSERT_EQ(textes.size(), 3) << "the question, the warning, message 94";
    // The question comes first and is skipped by mid(1). The order of the other two matters: the
    // warning naming 90003D, then the general message.
    EXPECT_EQ(textes.mid(1), QStringList({QString::fromUtf8("Aucune occurrence n'a été trouvée pour le bénéficiaire [90003D]."),
                                          poste.dm->GetMessageTexte(94)}));
    EXPECT_FALSE(poste.dm->InTransaction());
}

// Another user holds the beneficiary: the deletion waits past the lock time-out, says another user
// is changing it, and deletes nothing; released, it goes.
TEST_F(ListeBenef, ABeneficiaryHeldByAnotherUserIsNotDeleted) {
    auto w = ouvrir();
    w->Positionner(3);
    w->RafraichirListe();
    // A second workstation has its own connection, so its transaction can hold a row lock against
    // the window's.
    Poste autre;
    autre.dm->MyConnection().Execute(QStringLiteral("START TRANSACTION"));
    autre.dm->MyConnection().Execute(
        QStringLiteral("SELECT * FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = 3 FOR UPDATE"));
    // The trigger blocks this very thread until the server gives up, so the other user's ROLLBACK
    // cannot run meanwhile. One second replaces InnoDB's default of fifty and keeps the test
    // short.
    poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    box.QueueAnswer(mrYes);
    w->ActionSupprimer->trigger();
    // The lock must be released before the second deletion below, which would otherwise time out
    // as well.
    autre.dm->MyConnection().Execute(QStringLiteral("ROLLBACK"));
    ASSERT_EQ(box.Messages().size(), 2u);
    // The expected text holds a carriage return, written \r, directly before "un utilisateur".
    EXPECT_TRUE(box.Last().text.contains(
        QString::fromUtf8("Erreur à la suppression du bénéficiaire : \run utilisateur est en train de la modifier.")))
        << box.Last().text.toStdString();
    // The payees are counted too: a deletion that had removed them before failing on the
    // beneficiary would show here as fewer than two.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DESTINATAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = 3"), 2);
    EXPECT_FALSE(poste.dm->InTransaction());
    box.QueueAnswer(mrYes);
    w->ActionSupprimer->trigger();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = 3"), 0);
}

TEST_F(ListeBenef, OneEstablishmentsUserSeesOnlyItsBeneficiaries) {
    auto w = ouvrir({QStringLiteral("0750001A")});
    EXPECT_EQ(ids(*w).toStdString(), "4");
    auto tous = ouvrir();
    // Index 1 of cbSelection restricts the list to one establishment and index 1 of cbEtab picks
    // 0750002B, as the ids 1 2 3 show. Changing a combo refreshes the list without a call to
    // RafraichirListe.
    tous->cbSelection->setCurrentIndex(1);
    tous->cbEtab->setCurrentIndex(1);
    EXPECT_EQ(ids(*tous).toStdString(), "1 2 3");
    // This filter adds to the establishment already chosen. Only beneficiary 2 has a row in
    // PAIEMENTS_MANUELS.
    tous->cbSearch->setCurrentIndex(2);  // with manual payments
    EXPECT_EQ(ids(*tous).toStdString(), "2");
}

TEST_F(ListeBenef, PrintsWithThePayeesWhenAsked) {
    auto w = ouvrir();
    QString texte;
    bool avec = true;
    // Takes the place of the print dialog: d says whether payees are printed and the returned true
    // lets the print go on. avec is captured by reference, so changing it later changes the next
    // print.
    w->choixImpression = [&](bool& d) {
        d = avec;
        return true;
    };
    QStringList coupes;
    QMarginsF marges;
    // Receives the finished report in place of a preview. Each print overwrites the three
    // variables, so the checks after the second trigger concern the second print alone.
    w->apercu = [&](report::Report& r) {
        texte = PdfEnTexte(r);
        coupes = r.render()->cutTexts();
        marges = r.pageSetup().margins;
    };
    w->ActionImprimer->trigger();
    EXPECT_TRUE(texte.contains(QStringLiteral("BENEFICIAIRES"))) << texte.toStdString();
    // 6.35 mm is a quarter of an inch: 25.4 / 4.
    EXPECT_EQ(marges, QMarginsF(6.35, 6.35, 6.35, 6.35));
    EXPECT_EQ(coupes.join(QLatin1Char('\n')).toStdString(), "") << "every title whole";
    EXPECT_TRUE(texte.contains(QStringLiteral("PAPETERIE MARTIN")));
    // The spaces between columns in the extracted text depend on the layout, hence \s+ between the
    // account and its bank, while the single spaces inside the RIB are expected exactly.
    EXPECT_TRUE(texte.contains(QRegularExpression(QStringLiteral("30004 00001 00000000001 12\\s+BNP PARIS")))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QRegularExpression(QStringLiteral("IMPRIMERIE ALPHA\\s+LYON"))));
    EXPECT_TRUE(texte.contains(QRegularExpression(QStringLiteral("IMPRIMERIE BETA\\s+NICE"))));
    EXPECT_TRUE(texte.contains(QStringLiteral("BOULANGERIE DU LYCEE")));
    EXPECT_FALSE(texte.contains(QStringLiteral("C.A. Ordonnateur")));

    avec = false;
    w->cbSelection->setCurrentIndex(1);
    w->cbEtab->setCurrentIndex(1);
    w->ActionImprimer->trigger();
    // Beneficiary 3 is still within the chosen establishment, so its payee is missing because of
    // avec; BOULANGERIE is missing because it belongs to 0750001A.
    EXPECT_FALSE(texte.contains(QStringLiteral("IMPRIMERIE ALPHA")));
    EXPECT_FALSE(texte.contains(QStringLiteral("BOULANGERIE")));
    EXPECT_TRUE(texte.contains(QStringLiteral("C.A. Ordonnateur")));
    EXPECT_EQ(coupes.join(QLatin1Char('\n')).toStdString(), "") << "the C.A. heading whole";
    EXPECT_TRUE(texte.contains(QStringLiteral("Etablissement : 0750002B -"))) << texte.toStdString();
}

// Each value of the print stands under its heading: the name, the mode, the bank details and, for one
// establishment, the turnovers (right-aligned under theirs).
TEST_F(ListeBenef, ThePrintPutsEachValueUnderItsHeading) {
    // Beneficiary 3 gets a mode, a postal code and a town so that each of those columns has a
    // value to be found by its text.
    Sql("UPDATE BENEFICIAIRES_PAIEMENTS SET MODE_PAIEMENT_ID = 1, CODE_POSTAL = '75001', VILLE = 'PARIS' "
        "WHERE BENEFICIAIRE_PAIEMENT_ID = 3");
    auto w = ouvrir();
    w->choixImpression = [](bool& d) {
        d = false;
        return true;
    };
    std::vector<report::Element> textes;
    w->apercu = [&](report::Report& r) {
        // Cleared at each preview so that elements of an earlier print never mix in; the text
        // elements are then gathered page by page.
        textes.clear();
        const auto doc = r.render();
        for (int p = 0; p < doc->pageCount(); ++p)
            for (const auto& e : doc->page(p).elements)
                if (e.kind == report::Element::Kind::Text) textes.push_back(e);
    };
    // Returns the first printed text that begins with debut, or null when there is none. Matching
    // the start lets "PARIS" find the town without stopping at "BNP PARIS". The pointer leads into
    // textes and is valid only until the next preview refills it.
    auto texte = [&](const QString& debut) -> const report::Element* {
        for (const auto& e : textes)
            if (e.text.startsWith(debut)) return &e;
        return nullptr;
    };
    // The turnover column looked up below is printed only for a single establishment, so the
    // choice must precede the print.
    w->cbSelection->setCurrentIndex(1);
    w->cbEtab->setCurrentIndex(1);
    w->ActionImprimer->trigger();
    const std::vector<std::pair<QString, QString>> colonnes = {
        {QStringLiteral("Raison sociale"), QStringLiteral("PAPETERIE MARTIN")},
        {QStringLiteral("Mode de paiement"), QStringLiteral("1 ")},
        {QString::fromUtf8("Coordonnées bancaires"), QStringLiteral("30004 00001 00000000001 12")},
        {QStringLiteral("C.P."), QStringLiteral("75001")},
        {QStringLiteral("Ville"), QStringLiteral("PARIS")},
        {QStringLiteral("Etablissement"), QStringLiteral("0750002B")},
        {QString::fromUtf8("Numéro"), QStringLiteral("90002C")},
    };
    for (const auto& [titre, val] : colonnes) {
        SCOPED_TRACE(titre.toStdString());
        const report::Element* t = texte(titre);
        const report::Element* v = texte(val);
        // Stops the test when a heading or a value is not printed, before either pointer is
        // followed.
        ASSERT_TRUE(t && v);
        EXPECT_NEAR(t->rect.left(), v->rect.left(), 0.5);
        EXPECT_GT(v->rect.top(), t->rect.top());
    }
    const report::Element* ca = texte(QStringLiteral("C.A. Ordonnateur"));
    ASSERT_TRUE(ca);
    // Takes the first text below the heading equal to a formatted default Currency. Amounts are
    // right-aligned, so the right edges are compared here, where the columns above compare the
    // left ones.
    for (const auto& e : textes)
        if (e.rect.top() > ca->rect.top() && e.text == MontantToStr(Currency())) {
            EXPECT_NEAR(e.rect.right(), ca->rect.right(), 0.5);
            EXPECT_TRUE(e.flags & Qt::AlignRight);
            break;
        }
}

// Every value of the print holds in its box, with its payees: their towns and the payment modes
// print whole, for all the beneficiaries and for one establishment with its turnovers.
TEST_F(ListeBenef, ThePrintShowsEveryValueWhole) {
    Sql("UPDATE BENEFICIAIRES_PAIEMENTS SET MODE_PAIEMENT_ID = 3, CODE_POSTAL = '63000', VILLE = 'CLERMONT-FERRAND' "
        "WHERE BENEFICIAIRE_PAIEMENT_ID = 3");
    // The payee gets another mode than its beneficiary, 1 against 3, so that both payment mode
    // labels looked for below are printed.
    Sql("UPDATE DESTINATAIRES_PAIEMENTS SET MODE_PAIEMENT_ID = 1, SEPA = 'N', RIB = '10107001010000000000092', "
        "DOMICILIATION = 'SG LYON' WHERE DESTINATAIRE_PAIEMENT_ID = 10");
    Sql("UPDATE DESTINATAIRES_PAIEMENTS SET VILLE = 'SAINT-ETIENNE' WHERE DESTINATAIRE_PAIEMENT_ID = 11");
    auto w = ouvrir();
    w->choixImpression = [](bool& d) {
        d = true;
        return true;
    };
    QStringList coupes, lus;
    w->apercu = [&](report::Report& r) {
        const auto doc = r.render();
        for (int p = 0; p < doc->pageCount(); ++p)
            for (const auto& e : doc->page(p).elements) {
                if (e.kind != report::Element::Kind::Text) continue;
                lus << e.text;
                const QFontMetricsF fm(doc->fonts()[static_cast<std::size_t>(e.font)]);
                // The advance is in pixels of the font's resolution, while the boxes are in
                // millimetres: at 96 dpi, 96 pixels make 25.4 mm.
                const double mm = fm.horizontalAdvance(e.text) * 25.4 / fm.fontDpi();
                // The tenth of a millimetre absorbs rounding: a box of 30 mm accepts a text of
                // 30.1 mm, and anything wider is listed with both measures.
                if (mm > e.rect.width() + 0.1)
                    coupes << QStringLiteral("%1 (%2 mm in %3)").arg(e.text).arg(mm, 0, 'f', 1).arg(e.rect.width(), 0, 'f', 1);
            }
    };
    // The unfiltered print must come first, since the establishment chosen in the second pass is
    // never reset.
    for (const bool unEtab : {false, true}) {
        SCOPED_TRACE(unEtab);
        coupes.clear();
        lus.clear();
        if (unEtab) {
            w->cbSelection->setCurrentIndex(1);
            w->cbEtab->setCurrentIndex(1);
        }
        w->ActionImprimer->trigger();
        const QString tout = lus.join(QLatin1Char('|'));
        for (const char* v : {"CLERMONT-FERRAND", "LYON", "SAINT-ETIENNE", "VIREMENT BANCAIRE",
                              "VIREMENT AU TRESOR"})
            EXPECT_TRUE(tout.contains(QString::fromLatin1(v))) << v << " in " << tout.toStdString();
        EXPECT_EQ(coupes.join(QLatin1Char('\n')).toStdString(), "");
    }
}

// A print the server cannot read is logged with the server's words; the user reads the program's.
TEST_F(ListeBenef, AFailedPrintShowsTheProgramsWords) {
    auto w = ouvrir();
    w->choixImpression = [](bool& d) {
        d = true;
        return true;
    };
    bool apercu = false;
    w->apercu = [&](report::Report&) { apercu = true; };
    QStringList journal;
    // The handler writes into a local list by reference, so it is taken off again as soon as the
    // print is over. Each entry reads level|text|tag.
    poste.dm->SetLog([&](char niveau, const QString& texte, const QString& tag) {
        journal << QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + tag;
    });
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    // With the payment modes' table renamed, the print's query fails on the server as a real read
    // error would.
    admin->Execute("RENAME TABLE MODES_PAIEMENTS TO ZZ_MODES_PAIEMENTS");
    // The destructor gives the table its name back even when an ASSERT leaves the test early;
    // without it later tests would run without the table. It is declared after admin and so
    // destroyed before it, while the connection is still open.
    struct Remettre {
        qor::db::Connection& c;
        ~Remettre() { c.Execute("RENAME TABLE ZZ_MODES_PAIEMENTS TO MODES_PAIEMENTS"); }
    } remettre{*admin};
    box.Clear();
    w->ActionImprimer->trigger();
    poste.dm->SetLog({});
    // The failure must stop the print before the preview is reached.
    EXPECT_FALSE(apercu);
    ASSERT_FALSE(box.Messages().empty());
    EXPECT_EQ(box.Last().text, QString::fromUtf8("LEDR : Echec à l'impression des bénéficiaires."));
    // Keeps the entries carrying the window's print tag. With none the string is empty and the
    // next check fails.
    const QString ligne = journal.filter(QStringLiteral("TfrmVisuBenef.Print")).join(QLatin1Char('\n'));
    EXPECT_TRUE(ligne.startsWith(QString::fromUtf8("W|LEDR : Echec à l'impression des bénéficiaires. ["))) << ligne.toStdString();
    // The server's words name the table it could not read. Case is ignored because a server may
    // report table names in lower case.
    EXPECT_TRUE(ligne.contains(QStringLiteral("MODES_PAIEMENTS"), Qt::CaseInsensitive)) << ligne.toStdString();
}

// The beneficiary window opens in the action's mode on the current row; a creation's beneficiary is
// stood on and its establishment proposed to the next one; "Atteindre" goes to the first name that
// starts with the text.
TEST_F(ListeBenef, TheDetailWindowAndGoToFollowTheList) {
    auto w = ouvrir();
    std::vector<std::pair<int, std::int64_t>> appels;
    QString propose;
    // Takes the place of the detail window. Mode 0 creates, 1 modifies and 2 views; id and etab go
    // in with the list's values and come back with those of the created beneficiary. Returning 1,
    // the value of QDialog::Accepted, reports an accepted window.
    w->ouvrirDetail = [&](int mode, std::int64_t& id, QString& etab) {
        appels.emplace_back(mode, id);
        if (mode == 0) {
            propose = etab;
            // The creation runs twice in this test; IGNORE lets the second one pass over the row 5
            // already there.
            Sql("INSERT IGNORE INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, "
                "RAISON_SOCIALE) "
                "VALUES (5, '0750003C', '90004E', 'CANTINE ANNEXE')");
            id = 5;
            etab = QStringLiteral("0750003C");
        }
        return 1;
    };
    w->Positionner(3);
    w->ActionModifier->trigger();
    w->Positionner(1);
    w->ActionModifier->trigger();  // "00000A": not offered
    w->ActionVisualiser->trigger();
    w->ActionAjouter->trigger();
    // Four triggers give three calls, because triggering a disabled action does nothing. The
    // assertion also protects the indexing below.
    ASSERT_EQ(appels.size(), 3u);
    EXPECT_EQ(appels[0], std::make_pair(1, std::int64_t{3}));
    EXPECT_EQ(appels[1], std::make_pair(2, std::int64_t{1}));
    EXPECT_EQ(appels[2].first, 0);
    EXPECT_EQ(w->GetIdCourant(), 5);
    w->ActionAjouter->trigger();
    // propose holds the establishment handed in at the second creation: the one the first creation
    // had returned.
    EXPECT_EQ(propose.toStdString(), "0750003C");
    EXPECT_TRUE(box.Messages().empty());

    // Setting the text is enough to move the row: "pap" finds PAPETERIE MARTIN whatever the case.
    w->edAtteindre->setText(QStringLiteral("pap"));
    EXPECT_EQ(w->GetIdCourant(), 3);
    w->edAtteindre->setText(QStringLiteral("ZZZ"));
    // A text that no name starts with leaves the current row where it was.
    EXPECT_EQ(w->GetIdCourant(), 3);
    Sql("DELETE FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = 5");
}

// The print dialog: its box unticked at opening, and an Aide that closes nothing.
TEST(ImpressionBeneficiaires, TheDialogsAideClosesNothing) {
    // This test has no fixture behind it, and Qt needs its application object before any widget is
    // built.
    qor::testing::EnsureApplication("test_beneficiaries_list_window");
    TfrmImpressionDestinataires d;
    EXPECT_FALSE(d.cbDestinataires->isChecked());
    QPushButton* aide = nullptr;
    // The button is looked up by its label; the ampersand marking the shortcut is part of what
    // text() returns.
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Aide")) aide = b;
    ASSERT_NE(aide, nullptr);
    // A dialog never shown is not visible, so it must be shown first for the check after the click
    // to mean that it stayed open.
    d.show();
    aide->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(TfrmImpressionDestinataires::kAide, 516);
}
