// The lists the change-of-year wizard prints and shows: suppliers sharing an account number, the
// suppliers and beneficiaries that are not SEPA (by pdftotext -layout), and the cash-office and
// subdivision lists the user answers on.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/db/statement.h"
#include "torvane/rollover/ledger_rollover.h"
#include "torvane/rollover/tests/support_rollover.h"
#include "torvane/rollover/year_rollover.h"
#include "torvane/shell/tests/support_administration.h"

using namespace qor;
using namespace qor::torvane;
using namespace qor::torvane::rollover;
using namespace qor::torvane::testing;
using namespace qor::torvane::rollover::testing;

namespace {

using Assistant = AssistantBasculement;

// Each test that renders a report calls this first. The qApp check means one application serves
// the whole process, however many tests run. argc, nom and argv are static because Qt keeps
// referring to them for as long as the application object lives; as locals they would dangle once
// this returns.
void app() {
    static int argc = 1;
    static char nom[] = "test_rollover_lists";
    static char* argv[] = {nom, nullptr};
    if (!qApp) new QGuiApplication(argc, argv);
}

// The lines holding `motif`, blanks squeezed (as text gtest prints readably).
std::string lignesAvec(const QString& page, const QString& motif) {
    // simplified() trims each line and reduces runs of blanks to one, so expected strings don't
    // depend on the column widths of the laid-out text. With no matching line the result is an
    // empty string, which a later split turns into one empty element, not an empty list.
    QStringList r;
    for (const QString& l : page.split(QLatin1Char('\n')))
        if (l.contains(motif)) r << l.simplified();
    return r.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

TEST(ListesFournisseurs, MemeNumeroDeCompte) {
    app();
    DeuxBases b;
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    // Before any insert there is nothing to list, and the method reports that by returning false;
    // the same call must return true once the rows below exist.
    EXPECT_FALSE(w.annee.PreparerListeFournisseursMemeCompte());
    auto a = ouvrir(b.ancienne);
    // The flag SEPA picks which number is compared: 601 and 602 share an IBAN, 604 and 605 a RIB.
    // 603 carries the shared IBAN but is not SEPA and has no RIB, so it stays out. 609 has the
    // IBAN of 608 but, not being SEPA, is grouped by its RIB with 604 and 605, which leaves 608
    // alone. 606 and 607 hold identical blank RIBs, which must not count as a shared account.
    a->Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, SEPA, IBAN, RIB) VALUES "
               "(601, '00201A', 'ALPHA', 'O', 'FR7630001007941234567890185', NULL), "
               "(602, '00202B', 'BETA', 'O', 'FR7630001007941234567890185', NULL), "
               "(603, '00203C', 'GAMMA NON SEPA', 'N', 'FR7630001007941234567890185', NULL), "
               "(604, '00204D', 'DELTA', 'N', NULL, '30001007941234567890185'), "
               "(605, '00205E', 'EPSILON', 'N', NULL, '30001007941234567890185'), "
               "(606, '00206F', 'BLANC 1', 'N', NULL, '                          '), "
               "(607, '00207G', 'BLANC 2', 'N', NULL, '                          '), "
               "(608, '00208H', 'SEUL', 'O', 'FR7611111111111111111111111', NULL), "
               "(609, '00209J', 'IBAN ET RIB', 'N', 'FR7611111111111111111111111', '30001007941234567890185')");
    ASSERT_TRUE(w.annee.PreparerListeFournisseursMemeCompte());
    report::Report& liste = w.annee.EditionFournisseursMemeCompte();
    EXPECT_EQ(liste.title(), "Aperçu avant impression de la liste des fournisseurs de même numéro de compte");
    EXPECT_EQ(liste.documentName(), "Basc - Fournisseurs meme compte");
    const QStringList pages = PagesPdf(liste);
    // ASSERT rather than EXPECT, since first() below needs a page to exist.
    ASSERT_EQ(pages.size(), 1);
    const QString& p = pages.first();
    EXPECT_TRUE(p.contains("Liste des fournisseurs de même numéro de compte"));
    EXPECT_TRUE(p.contains("Exercice 2017"));
    EXPECT_TRUE(p.contains("Page : 1/1"));
    // By account then number; a 27-character IBAN in six fours and a three, a 23-digit RIB as stored.
    EXPECT_EQ(lignesAvec(p, "00"), "00204D DELTA 30001007941234567890185\n00205E EPSILON 30001007941234567890185\n"
                                   "00209J IBAN ET RIB 30001007941234567890185\n"
                                   "00201A ALPHA FR76 3000 1007 9412 3456 7890 185\n"
                                   "00202B BETA FR76 3000 1007 9412 3456 7890 185");
}

TEST(ListesFournisseurs, NonSepaDesFournisseursTiersEtBeneficiaires) {
    app();
    DeuxBases b;
    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    EXPECT_FALSE(w.annee.GetFournisseursSansIban());
    EXPECT_FALSE(w.annee.GetBeneficiairesSansIban());
    // The non-SEPA lists are fed from the new base, whereas the shared-account list above reads
    // its suppliers from the former one.
    auto n = ouvrir(b.nouvelle);
    // Lets the rows below name payment modes, establishments and other parents without those
    // having to exist. The setting holds for this connection only.
    n->Execute("SET SESSION foreign_key_checks = 0");
    n->Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, SEPA, RIB, MODE_PAIEMENT_ID, DOMICILIATION) "
               "VALUES (701, '00301A', 'PAPETERIE', 'N', '30001007941234567890185', 1, 'BDF ROUEN'), "
               "(702, '00302B', 'ETRANGER', 'N', 'CH9300762011623852957', 99, 'ZURICH'), "
               "(704, '00304D', 'DEJA SEPA', 'O', '30001007941234567890185', 1, ''), "
               "(705, '00305E', 'SANS RIB', 'N', ' ', 1, '')");
    n->Execute("UPDATE FOURNISSEURS SET SEPA = 'N', RIB = '30001007941234567890185' WHERE NUMERO = '00000A'");
    n->Execute("INSERT INTO TIERS (TIERS_ID, RAISON_SOCIALE) VALUES (801, 'CESSIONNAIRE')");
    // The tiers has its own SEPA flag, RIB and payment mode. Its supplier 704 is SEPA, so a row
    // for 704 can only come from this link.
    n->Execute("INSERT INTO RECOUVRE (FOURNISSEUR_ID, TIERS_ID, SEPA, RIB, MODE_PAIEMENT_ID) VALUES "
               "(704, 801, 'N', '10096000501234567890112', 1)");
    // Forty rows of one establishment make the list run past its first page. For i = 7 the row is
    // id 907, number B007, name BENEF 07; the zero padding keeps text order equal to numeric
    // order.
    for (int i = 0; i < 40; ++i)
        db::Run(*n,
                "INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, SEPA, "
                "RIB, MODE_PAIEMENT_ID) VALUES (:id, '0760001A', :num, :nom, 'N', '30001007941234567890185', 1)",
                {{"id", 900 + i}, {"num", QString("B%1").arg(i, 3, 10, QChar('0'))}, {"nom", QString("BENEF %1").arg(i, 2, 10, QChar('0'))}});
    // 990 has payment mode 99, so its RIB is expected unsplit. 991 is SEPA and is there only to
    // own the recipient inserted next.
    n->Execute("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, SEPA, "
               "RIB, MODE_PAIEMENT_ID) VALUES (990, '0760002B', 'C001', 'AUTRE ETAB', 'N', '30001007941234567890185', 99), "
               "(991, '0760002B', 'C002', 'SEPA', 'O', '30001007941234567890185', 1)");
    n->Execute("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE, SEPA, "
               "RIB, MODE_PAIEMENT_ID) VALUES (995, 991, 'DESTINATAIRE', 'N', '10096000501234567890112', 1)");

    ASSERT_TRUE(w.annee.GetFournisseursSansIban());
    {
        report::Report& liste = w.annee.EditionFournisseursNonSepa();
        EXPECT_EQ(liste.title(), "Aperçu avant impression de la Liste des fournisseurs et des tiers non SEPA");
        EXPECT_EQ(liste.documentName(), "Basc - Fournisseurs non SEPA ");
        const QStringList pages = PagesPdf(liste);
        ASSERT_EQ(pages.size(), 1);
        const QString& p = pages.first();
        EXPECT_TRUE(p.contains("Liste des fournisseurs et tiers non SEPA"));
        // By name then tiers; the RIB split but for payment mode 99; "00000A", the SEPA supplier and
        // the blank RIB left out, the tiers of a SEPA supplier listed.
        EXPECT_EQ(lignesAvec(p, "003"), "00304D DEJA SEPA CESSIONNAIRE VIREMENT BANCAIRE 10096 00050 12345678901 12\n"
                                        "00302B ETRANGER ZURICH CH9300762011623852957\n"
                                        "00301A PAPETERIE VIREMENT BANCAIRE BDF ROUEN 30001 00794 12345678901 85");
    }
    ASSERT_TRUE(w.annee.GetBeneficiairesSansIban());
    {
        report::Report& liste = w.annee.EditionBeneficiairesNonSepa();
        EXPECT_EQ(liste.title(), "Aperçu avant impression de la Liste des bénéficiaires et des destinataires non SEPA");
        const QStringList pages = PagesPdf(liste);
        // With a single page the loop below could not check that the establishment is repeated at
        // the top of the next one.
        ASSERT_GE(pages.size(), 2);
        // The establishment on its first row, not on the next ones, again at the top of a page.
        for (int i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(i);
            const QStringList lignes = QString::fromStdString(lignesAvec(pages[i], "BENEF")).split('\n');
            // A page without any BENEF row gives one empty element, and there is nothing to check
            // on it.
            if (lignes.first().isEmpty()) continue;
            EXPECT_TRUE(lignes.first().startsWith("0760001A B0")) << lignes.first().toStdString();
            for (int j = 1; j < lignes.size(); ++j) EXPECT_FALSE(lignes[j].contains("0760001A")) << lignes[j].toStdString();
        }
        const QString tout = pages.join('\n');
        EXPECT_TRUE(tout.contains("30001 00794 12345678901 85"));
        // The second row belongs to 0760002B too but does not repeat it. A recipient is printed
        // behind the number and name of its beneficiary, with its own RIB.
        EXPECT_EQ(lignesAvec(tout, "C00"), "0760002B C001 AUTRE ETAB 30001007941234567890185\n"
                                           "C002 SEPA DESTINATAIRE VIREMENT BANCAIRE 10096 00050 12345678901 12");
    }
}

TEST(ListesAssistant, HabilitationsEtSubdivisions) {
    DeuxBases b;
    auto a = ouvrir(b.ancienne);
    a->Execute("SET SESSION foreign_key_checks = 0");
    // Brings 0760002B into the general accounts, so its holders 4 and 7 are asked about; 0760004D
    // is left as it is and its holder 8 must not appear.
    a->Execute("UPDATE ETABLISSEMENTS SET COMPTA_GENE = 'O' WHERE ETABLISSEMENT_ID = '0760002B'");
    a->Execute("INSERT INTO REGISSEURS (REGISSEUR_ID, NOM) VALUES (1, 'ALBERT  '), (2, 'BRUNO'), (3, 'CLAIRE'), (4, 'DENIS'), "
               "(5, 'EMILE'), (6, 'FANNY'), (7, 'GASTON'), (8, 'HORS COMPTA')");
    // id, establishment, holder, number, closing validated, closing date
    a->Execute("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, REGISSEUR_ID, "
               "NUMERO, VALIDATION_CLOTURE, DATE_CLOTURE) VALUES "
               "(11, '0760001A', 'RR', 1, 1, 'O', '2017-12-01'), (12, '0760001A', 'RR', 2, 2, 'N', '2017-12-02'), "
               "(13, '0760001A', 'RR', 3, 3, 'N', NULL), (14, '0760002B', 'RR', 4, 4, 'N', NULL), "
               "(15, '0760001A', 'RR', 5, 5, 'O', NULL), (16, '0760001A', 'RR', 6, 6, 'O', NULL), "
               "(17, '0760002B', 'RR', 7, 7, 'O', NULL), (18, '0760004D', 'RR', 8, 8, 'N', NULL)");
    // Cash offices run on this base: 3 (so not asked for its end of period), 5 closed, 6 not.
    a->Execute("INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR, NUMERO, CLOTUREE) VALUES "
               "(21, '0760001A', 'CLAIRE', 3, 'N'), (22, '0760001A', 'EMILE', 5, 'O'), (23, '0760001A', 'FANNY', 6, 'N')");
    // Of these references only 97004 points to a former one, 97005, giving the pair 41121 and
    // 41120.
    a->Execute("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, COMPTE_EX_ANT) VALUES "
               "(97001, '47291', NULL), (97002, '47292', NULL), (97003, '70681', NULL), (97004, '41121', 97005), "
               "(97005, '41120', NULL)");
    // This authorisation marks 97002 as the agency's account, which is what keeps nature 42 out of
    // the receipt natures.
    a->Execute("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (97002, 'CREAG')");
    a->Execute("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, SUBDIVISION, CLASSE) VALUES "
               "(31, '0760001A', 97001, '47291', 'N', '4'), (32, '0760001A', 97002, '47292', 'N', '4'), "
               "(33, '0760001A', 97001, '472911', 'O', '4'), (34, '0760001A', 97003, '70681', 'N', '7'), "
               "(35, '0760002B', 97004, '411211', 'O', '4'), (36, '0760002B', 97001, '41130', 'O', '4')");
    // One nature per reason to be dropped: 42 the agency's account, 43 a subdivided account, 44
    // class 7. 41 and 45 remain. 45 uses an account of 0760001A through habilitation 14, so its
    // expected establishment, 0760002B, is that of the habilitation.
    a->Execute("INSERT INTO NATURES_RECETTES (NATURE_RECETTE_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, CODE) VALUES "
               "(41, 11, 31, 'A'), (42, 11, 32, 'CREAG'), (43, 11, 33, 'SUBDIVISE'), (44, 11, 34, 'CLASSE7'), (45, 14, 31, 'B')");
    a->Execute("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ETABLISSEMENT_ID, EXERCICE) VALUES (51, 'C1', '0760002B', 2017), "
               "(52, 'C2', '0760002B', 2017), (53, 'C3', '0760002B', 2017)");
    // Two claims use account 35, so the pair 41121 and 41120 would come out twice if it were not
    // reduced to one. The third uses 36, subdivided as well, but its reference has no former one.
    a->Execute("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, ARCHIVE) VALUES "
               "(61, 51, 35, 'N'), (62, 52, 35, 'N'), (63, 53, 36, 'N')");

    Assistant w(b);
    ASSERT_TRUE(w.annee.Connexion());
    // Joins the rows into one comparable string; an empty Compte shows as two adjacent bars.
    // Visible is not included and has to be checked apart.
    const auto texte = [](const std::vector<THabilVavuv>& l) {
        QStringList r;
        for (const THabilVavuv& h : l) r << QStringList{h.Id, h.Etablissement, h.Regisseur, h.Compte, h.Etat}.join('|');
        return r.join(" ; ");
    };
    std::vector<THabilVavuv> liste;
    // Closed: validated or not; one not closed is not listed.
    EXPECT_TRUE(w.ledrin.HabilRegiesA(liste));
    EXPECT_EQ(texte(liste), "11|0760001A|ALBERT||Oui ; 12|0760001A|BRUNO||Non");
    // Not validated, run elsewhere: "Non"; the one run here and the one outside the general accounts
    // are not asked.
    EXPECT_TRUE(w.ledrin.HabilRegiesB(liste));
    // 12 is here despite its closing date, as only the validation counts. The vector still held
    // the previous answer, so the exact match also shows that the call replaces its content.
    EXPECT_EQ(texte(liste), "12|0760001A|BRUNO||Non ; 14|0760002B|DENIS||Non");
    // Validated: those run elsewhere first in reverse order, then this base's own states.
    EXPECT_TRUE(w.ledrin.HabilRegiesC(liste));
    // Rows run elsewhere start at "Non", while 16 and 15 carry the one-letter CLOTUREE of their
    // cash office, N and O.
    EXPECT_EQ(texte(liste), "17|0760002B|GASTON||Non ; 11|0760001A|ALBERT||Non ; 16|0760001A|FANNY||N ; "
                            "15|0760001A|EMILE||O");
    // Receipt natures on a class-4 account neither subdivided nor the agency's, appended.
    liste = {{"0", "X", "Y", "Z", "Oui", false}};
    EXPECT_TRUE(w.ledrin.HabilRegiesD(liste));
    EXPECT_EQ(texte(liste), "0|X|Y|Z|Oui ; 41|0760001A|ALBERT|47291|Non ; 45|0760002B|DENIS|47291|Non");
    EXPECT_TRUE(liste.back().Visible);
    // Subdivided link accounts whose reference continues a former one, once per pair.
    std::vector<TCptesSubdivises> subdivisions;
    EXPECT_TRUE(w.ledrin.CreancesCptSubdivise(subdivisions));
    ASSERT_EQ(subdivisions.size(), 1u);
    EXPECT_EQ(QStringList({subdivisions[0].Etablissement, subdivisions[0].CompteExEnCours, subdivisions[0].CompteExAnt,
                           subdivisions[0].Reconduire})
                  .join('|'),
              "0760002B|41121|41120|Non");
    // The id is that of the reference account, not 35, the subdivided account the claims point to;
    // likewise the number shown is 41121, not 411211.
    EXPECT_EQ(subdivisions[0].CompteExEnCoursId, 97004);
}
