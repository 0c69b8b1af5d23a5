/*
 * Sets up what the ledger tests share: year settings, three establishments, their accounts and the
 * clean-up between tests. PreparerExercice writes the same settings to the CONSTANTES row, to the
 * program-wide variables and to one static SessionContext, from which Agence(), College() and
 * Annexe() copy at each call. It must therefore run before a context is built, because a context
 * built earlier keeps its old values. The free functions work through Sql and Entier, outside any
 * workstation, whereas the Poste methods use the workstation's own connection and so see its
 * uncommitted rows.
 */
#include "support_ledger.h"

#include <gtest/gtest.h>

#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "platform/db/query.h"

using namespace qor;

namespace ledger_test {

namespace {

long long entierSur(db::Connection& c, const QString& texte) {
    db::Query q(&c, texte);
    q.Open();
    // No row and a NULL first field both give 0, so a test expecting 0 cannot tell them from a
    // stored zero.
    return q.IsEmpty() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsLargeInt();
}

}  // namespace

void Poste::sql(const QString& texte) {
    dm->MyConnection().Execute(texte);
}
long long Poste::entier(const QString& texte) {
    return entierSur(dm->MyConnection(), texte);
}
QString Poste::texte(const QString& requete) {
    db::Query q(&dm->MyConnection(), requete);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

namespace {
// The year's settings PreparerExercice gave: every establishment's context carries them.
SessionContext& exercice() {
    static SessionContext s;
    return s;
}
SessionContext avecExercice(SessionContext s) {
    s.anneeExercice = exercice().anneeExercice;
    s.nbDecimales = exercice().nbDecimales;
    s.dateTravail = exercice().dateTravail;
    s.exerciceCourant = exercice().exerciceCourant;
    s.nomenclatureReference = exercice().nomenclatureReference;
    return s;
}
}  // namespace

void PreparerExercice(bool nomenclatureReference, QDate dateTravail) {
    Sql("DELETE FROM CONSTANTES");
    Sql(QStringLiteral(
            "INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, NOMENCLATURE_REFERENCE, "
            "NOMENCLATURE_VERROUILLEE, ANNEE_EXERCICE, NB_DECIMALES) VALUES (1, 'E', '%1', 'N', 2018, 2)")
            .arg(nomenclatureReference ? "O" : "N"));
    AnneeExercice = 2018;
    NbDecimales = 2;
    DecimalesMonetaires = 2;
    DateTravail = dateTravail;
    ExerciceCourant = true;
    NomenclatureReference = nomenclatureReference;
    exercice().anneeExercice = 2018;
    exercice().nbDecimales = 2;
    exercice().dateTravail = dateTravail;
    exercice().exerciceCourant = true;
    exercice().nomenclatureReference = nomenclatureReference;
}

SessionContext Agence() {
    return avecExercice(SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 2));
}
SessionContext College() {
    return avecExercice(SessionContext::ForEstablishment(QStringLiteral("0750002B"), QStringLiteral("0750001A"), 1));
}
SessionContext Annexe() {
    return avecExercice(SessionContext::ForEstablishment(QStringLiteral("0750003C"), QStringLiteral("0750001A"), 3));
}

void CreerEtablissements() {
    // One INSERT writes all three rows, so finding the agency means the other two were written
    // with it. Each suite can then call this on the same base without inserting them twice.
    if (Entier("SELECT COUNT(*) FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'") > 0) return;
    Sql("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, "
        "TYPE_STRUCTURE) VALUES "
        "('0750001A', 1, '0750001A', 'LYCEE AGENCE', 'O', 2), "
        "('0750002B', 2, '0750001A', 'COLLEGE', 'O', 1), "
        "('0750003C', 3, '0750001A', 'ANNEXE', 'O', 3)");
}

void ViderComptabilite() {
    // Lines go before their entries, and the account references held by ETABLISSEMENTS and
    // COMPTES_CG are set to NULL before the accounts are deleted, so that no row still points at a
    // deleted one.
    for (const char* s :
         {"DELETE FROM ECRITURES_DAO", "DELETE FROM LIGNES_ECRITURES", "DELETE FROM ECRITURES",
          "DELETE FROM COMPTES_MOUVEMENTES",
          "UPDATE ETABLISSEMENTS SET COMPTE_MENUES_DEP = NULL, "
          "COMPTE_DIVERSES_DEP = NULL",
          "UPDATE COMPTES_CG SET COMPTE_LIAISON = NULL", "DELETE FROM COMPTES_CG",
          "DELETE FROM FICHES_ENCAISSEMENTS", "DELETE FROM PASSATIONS", "DELETE FROM W_FLAGS"})
        Sql(QString::fromLatin1(s));
}

void CreerComptes(const SessionContext& etab) {
    // Structure type 3 passes 0 and the others pass 1: Annexe() calls creer_comptes_cg('0750003C',
    // 0), Agence() calls it with 1.
    Sql(QStringLiteral("CALL creer_comptes_cg('%1', %2)").arg(etab.etablissementId).arg(etab.typeStructure == 3 ? 0 : 1));
}

long long Compte(const SessionContext& etab, const QString& numero) {
    const long long id =
        Entier(QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '%1' AND "
                              "NUMERO = '%2'")
                   .arg(etab.etablissementId, numero));
    // A missing account marks the test as failed but does not stop it: the caller goes on with 0.
    EXPECT_GT(id, 0) << "compte " << numero.toStdString() << " absent";
    return id;
}

}  // namespace ledger_test
