// The rejections window's data: the tree of the pending rejections and of the sets sent with the
// kinds each holds, the rejections of a node with their slip, order and reason as the accountant
// reads them, and the printed list's rows. Undated rejections and the reversal origins never show.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ledrin/budget_exchange/rejections/rejections_set.h"
#include "ledrin/budget_exchange/rejections/rejections_view.h"
#include "support_reception.h"

using namespace reception_test;
using namespace qor::ledrin::budget_exchange;

namespace {

// Inserts one operation already in state RC with its reason in REJET. A null validation leaves
// DATE_VALIDATION as SQL NULL, and an empty frncert becomes NULL through NULLIF.
void rejet(long long id, const char* code, const char* ref, const char* motif, const char* validation,
           const char* frncert = "") {
    // The id fills %1 first, then one arg call fills %2 to %6 together, so a percent sign inside a
    // text is not taken for a marker. %5 stands without quotes because the date brings its own,
    // which lets NULL pass as a keyword.
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, SERVCODE, NCMPTE, MONTANT, "
                       "REFECRIT, ECRCOD, ETAT_ECRITURE, REJET, DATE_VALIDATION, FRNCERT) VALUES (%1, '0750002B', 'A1', "
                       "'60611', 10, '%2', '%3', 'RC', '%4', %5, NULLIF('%6', ''))")
            .arg(id)
            .arg(QString::fromLatin1(ref), QString::fromLatin1(code), QString::fromLatin1(motif),
                 validation ? QStringLiteral("'%1'").arg(QString::fromLatin1(validation)) : QStringLiteral("NULL"),
                 QString::fromLatin1(frncert)));
}

// Flattens the tree to one comparable string, as in "En attente [Mandats,Recettes]". A node
// without groups still shows, with empty brackets.
std::string noeuds(const std::vector<TNoeudRejets>& arbre) {
    QStringList t;
    for (const TNoeudRejets& n : arbre) {
        QStringList g;
        for (const TGroupeRejets* x : n.groupes) g << x->texte;
        t << n.texte + QStringLiteral(" [") + g.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return t.join(QStringLiteral(" / ")).toStdString();
}

// Rewinds the query and reads it to the end, one row per " / " part. An empty field keeps its
// place between the bars, as in "MR||C1".
std::string lignes(qor::db::Query& q) {
    QStringList t;
    for (q.First(); !q.Eof(); q.Next())
        t << QStringList{q.FieldByName(QStringLiteral("ECRCOD")).AsString(),
                         q.FieldByName(QStringLiteral("BORDEREAU")).AsString(),
                         q.FieldByName(QStringLiteral("ORDRE")).AsString(),
                         q.FieldByName(QStringLiteral("ORIGINE")).AsString(),
                         q.FieldByName(QStringLiteral("MOTIF")).AsString()}
                 .join(QLatin1Char('|'));
    return t.join(QStringLiteral(" / ")).toStdString();
}

class VueRejets : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        // Empties the register, so the set sent by the test is the only one in the tree.
        Sql("DELETE FROM TRANSFERTS_CG");
        Sql("INSERT IGNORE INTO MOTIFS_REJETS (MOTIF_REJET_ID, LIBELLE) VALUES ('I', 'Imputation Incorrecte')");
        rejet(9101, "MD", "BORDEREAU   12 MANDAT   345", "I", "2018-06-15");
        // Reason Z gets no label in this set-up; the list is expected to show it as "Autre motif".
        rejet(9102, "RC", "RECETTE   12        0033", "Z", "2018-06-15");
        // This reference holds no numbers, so the slip stays empty and the order comes from
        // FRNCERT, here C1.
        rejet(9103, "MR", "CERTIFICAT", "I", "2018-06-15", "C1");
        rejet(9104, "MX", "EXTOURNE", "R", "2018-06-15");
        rejet(9105, "RV", "REVERSEM  3         0007", "I", nullptr);  // not dated yet
    }
    Poste poste;
};

}  // namespace

TEST_F(VueRejets, PendingThenSentWithTheirKindsAndColumns) {
    TdmVisuRejet dm(*poste.dm, College());
    EXPECT_EQ(noeuds(dm.ConstruireArbre()), "En attente [Mandats,Recettes,Réimputations]");
    // -1 asks for the pending rejections and an empty code for all kinds. The references are cut
    // into slip and order: "RECETTE   12        0033" gives 12 and 0033, leading zeros kept.
    EXPECT_EQ(lignes(dm.VoirListeRejets(-1, QString())),
              "MD|12|345|Mandatement|Imputation Incorrecte / RC|12|0033|Ordre de Recette|Autre motif / "
              "MR||C1|Mandat Réimputé|Imputation Incorrecte");
    EXPECT_EQ(lignes(dm.VoirListeRejets(-1, QStringLiteral("RC"))), "RC|12|0033|Ordre de Recette|Autre motif");
    // Asking for its code by name does not bring out 9105 either, as it has no validation date.
    EXPECT_TRUE(dm.VoirListeRejets(-1, QStringLiteral("RV")).IsEmpty());
    // The printed list holds the reversal mandate too, under its heading.
    qor::db::Query& imp = dm.remplirqrImp(-1);
    QStringList titres;
    // One title is taken per row, so two rows under the same heading would repeat it; here each
    // kind has one row.
    for (imp.First(); !imp.Eof(); imp.Next()) titres << imp.FieldByName(QStringLiteral("SOUS_NIVEAU")).AsString();
    EXPECT_EQ(titres.join(QLatin1Char(',')).toStdString(), "Mandats,Recettes,Réimputations,Extournes");

    QTemporaryDir travail;
    TdmTransfertRejet envoi(*poste.dm, College());
    envoi.FixeCheminDBF(travail.path());
    const auto r = envoi.Transferer(-1);
    ASSERT_EQ(r.issue, TIssueTransfertRejet::Effectue) << r.message.toStdString();
    // The pending node stays once emptied, and the same kinds move under a node dated with the
    // working day.
    EXPECT_EQ(noeuds(dm.ConstruireArbre()),
              "En attente [] / du " + College().dateTravail.toString(QStringLiteral("dd/MM/yyyy")).toStdString() +
                  " [Mandats,Recettes,Réimputations]");
    EXPECT_TRUE(dm.VoirListeRejets(-1, QString()).IsEmpty());
    // The sent rows are now reached through the id the sending returned, with the same texts as
    // before.
    EXPECT_EQ(lignes(dm.VoirListeRejets(r.transfertId, QStringLiteral("MD"))), "MD|12|345|Mandatement|Imputation Incorrecte");
    qor::db::Query& sets = dm.VoirListeReceptions();
    ASSERT_FALSE(sets.IsEmpty());
    EXPECT_EQ(sets.Fields(0).AsInteger(), 1);
}
