// The transfer of a cash office's receivables. Every value reaches SQL bound; the base is only read.
#include "ledrin/receipts/cash_office/receivables_transfer.h"

#include <algorithm>

#include "framework/main_data_module.h"
#include "framework/transfers.h"
#include "framework/user.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"

namespace qor::ledrin::cash_office {

namespace {

db::Value I(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

// The transferable receivables of the régisseur in the establishment (the nature's account, the
// authorisation transferred and open, the nature transferred and usable, the receivable open).
const char* const kTransferables =
    "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' "
    "JOIN NATURES_RECETTES N ON N.COMPTE_CG_ID = V.COMPTE_CG_ID AND N.TRANSFERE = 'O' AND N.UTILISABLE = 'O' "
    "JOIN HABILITATIONS_REGIES H ON H.HABILITATION_VAVUV_ID = N.HABILITATION_VAVUV_ID AND H.TRANSFERE = 'O' "
    "AND H.DATE_CLOTURE IS NULL AND H.TYPE_HABILITATION_ID <> 'RA' "
    "WHERE H.ETABLISSEMENT_ID = :e AND H.REGISSEUR_ID = :r AND C.ETABLISSEMENT_ID = :e AND C.EN_ATTENTE = 'N' "
    "AND C.MONTANT_REALISE < V.MONTANT_TOTAL";

dbf::DbfField C(const char* n, int l) { return {QString::fromLatin1(n), 'C', l, 0}; }
dbf::DbfField N(const char* n) { return {QString::fromLatin1(n), 'N', 19, 3}; }
dbf::DbfField D(const char* n) { return {QString::fromLatin1(n), 'D', 8, 0}; }
dbf::DbfField L(const char* n) { return {QString::fromLatin1(n), 'L', 1, 0}; }

}  // namespace

const QStringList& FichiersCreances() {
    static const QStringList f{QStringLiteral("CADATE.DBF"), QStringLiteral("FCAREG.DBF"), QStringLiteral("FLCAREG.DBF")};
    return f;
}

TdmTransfertCreances::TdmTransfertCreances(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

std::vector<std::pair<QString, QString>> TdmTransfertCreances::RechercherEtablissements() {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    const long long utilisateur = ctx_.user ? ctx_.user->UtilisateurId() : -1;
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT E.ETABLISSEMENT_ID, E.PATRONYME, CASE WHEN E.ETABLISSEMENT_ID = E.AGENCE_ID THEN 1 ELSE 2 END AS RANG "
        "FROM ETABLISSEMENTS E WHERE E.COMPTA_GENE = 'O' AND E.ENCAISSEMENTS = 'O' "
        "AND (:u < 0 OR EXISTS (SELECT 1 FROM ACCEDE A WHERE A.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND A.UTILISATEUR_ID = :u)) "
        "AND EXISTS (SELECT 1 FROM HABILITATIONS_REGIES H WHERE H.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID "
        "AND H.TYPE_HABILITATION_ID <> 'RA' AND H.TRANSFERE = 'O' AND (CASE WHEN E.ETABLISSEMENT_ID = E.AGENCE_ID "
        "THEN H.VALIDATION_CLOTURE = 'N' ELSE H.DATE_CLOTURE IS NULL END)) ORDER BY RANG, E.ETABLISSEMENT_ID"),
        {{QStringLiteral("u"), db::Value(utilisateur)}});
    std::vector<std::pair<QString, QString>> r;
    for (q->First(); !q->Eof(); q->Next()) r.emplace_back(q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed());
    return r;
}

std::vector<std::pair<std::int64_t, QString>> TdmTransfertCreances::RechercherRegisseurs(const QString& etablissementId) {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT DISTINCT R.REGISSEUR_ID, R.NOM FROM REGISSEURS R JOIN HABILITATIONS_REGIES H ON H.REGISSEUR_ID = R.REGISSEUR_ID "
        "WHERE H.ETABLISSEMENT_ID = :e AND H.TYPE_HABILITATION_ID <> 'RA' AND H.TRANSFERE = 'O' AND H.DATE_CLOTURE IS NULL "
        "ORDER BY R.NOM, R.REGISSEUR_ID"),
        {{QStringLiteral("e"), etablissementId}});
    std::vector<std::pair<std::int64_t, QString>> r;
    for (q->First(); !q->Eof(); q->Next()) r.emplace_back(q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed());
    return r;
}

int TdmTransfertCreances::CompterCreances(const QString& etablissementId, std::int64_t regisseurId) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    return static_cast<int>(db::ScalarInteger(dm_.MyConnection(),
                                              QStringLiteral("SELECT COUNT(DISTINCT C.CREANCE_ID) ") + QString::fromLatin1(kTransferables),
                                              {{QStringLiteral("e"), etablissementId}, {QStringLiteral("r"), I(regisseurId)}}));
}

std::vector<CreanceTransferee> TdmTransfertCreances::OuvrirListeCreances(const QString& etablissementId, std::int64_t regisseurId) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    // Receivables collected by direct debit stay with the accounting post.
    const QString sql = QStringLiteral(
        "SELECT C.CREANCE_ID, N.CODE, C.ORIGINE, C.FACTURE, C.NUMERO, V.MONTANT_TOTAL, V.REFERENCE, V.DEBITEUR, V.ADRESSE_1, "
        "V.ADRESSE_2, V.CODE_POSTAL, V.VILLE, C.TRIMESTRE_ID, C.DATE_CREANCE, C.MONTANT_REALISE ") +
        QString::fromLatin1(kTransferables) + QStringLiteral(
        " AND NOT EXISTS (SELECT 1 FROM ELEVES EL JOIN DEBITEURS D ON D.DEBITEUR_ID = EL.DEBITEUR_ID "
        "JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID "
        "JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID AND F.FONCTION_ID = 'FRSCO' "
        "WHERE EL.NUMERO = C.NUMERO_ELEVE AND EL.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND D.OK_POUR_PRELEVER = 'O' "
        "AND (D.DEBUT_PRELEV IS NULL OR C.DATE_CREANCE IS NULL OR C.DATE_CREANCE >= D.DEBUT_PRELEV)) "
        "ORDER BY N.CODE, V.REFERENCE, C.CREANCE_ID");
    auto q = db::OpenStatement(dm_.MyConnection(), sql,
                               {{QStringLiteral("e"), etablissementId}, {QStringLiteral("r"), I(regisseurId)}});
    std::vector<CreanceTransferee> r;
    for (q->First(); !q->Eof(); q->Next()) {
        CreanceTransferee c;
        c.creanceId = q->Fields(0).AsLargeInt();
        c.natureRecette = q->Fields(1).AsString().trimmed();
        c.origine = q->Fields(2).AsString().trimmed();
        c.facture = q->Fields(3).AsString().trimmed();
        c.numero = q->Fields(4).AsString().trimmed();
        c.montantTotal = q->Fields(5).AsCurrency();
        c.reference = q->Fields(6).AsString().trimmed();
        c.debiteur = q->Fields(7).AsString().trimmed();
        c.adresse1 = q->Fields(8).AsString().trimmed();
        c.adresse2 = q->Fields(9).AsString().trimmed();
        c.codePostal = q->Fields(10).AsString().trimmed();
        c.ville = q->Fields(11).AsString().trimmed();
        c.trimestre = q->Fields(12).IsNull() ? 0 : static_cast<int>(q->Fields(12).AsInteger());
        if (!q->Fields(13).IsNull()) c.dateCreance = q->Fields(13).AsDate();
        c.montantRealise = q->Fields(14).AsCurrency();
        r.push_back(std::move(c));
    }
    return r;
}

std::optional<HabilitationTransfert> TdmTransfertCreances::LireHabilitation(const QString& etablissementId, std::int64_t regisseurId) {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
        "SELECT H.ETABLISSEMENT_ID, G.NUMERO, H.DATE_HABILITATION, H.NUMERO FROM HABILITATIONS_REGIES H "
        "LEFT JOIN HABILITATIONS_REGIES_RECETTES HR ON HR.HABILITATION_VAVUV_ID = H.HABILITATION_VAVUV_ID "
        "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = HR.COMPTE_HABILITATION_ID "
        "WHERE H.ETABLISSEMENT_ID = :e AND H.REGISSEUR_ID = :r AND H.TYPE_HABILITATION_ID <> 'RA' AND H.TRANSFERE = 'O' "
        "AND H.DATE_CLOTURE IS NULL ORDER BY H.HABILITATION_VAVUV_ID"),
        {{QStringLiteral("e"), etablissementId}, {QStringLiteral("r"), I(regisseurId)}});
    if (q->IsEmpty()) return std::nullopt;
    HabilitationTransfert h;
    h.etablissementId = q->Fields(0).AsString().trimmed();
    h.compteHabilitation = q->Fields(1).AsString().trimmed();
    if (!q->Fields(2).IsNull()) h.dateHabilitation = q->Fields(2).AsDate();
    h.numero = static_cast<int>(q->Fields(3).AsInteger());
    return h;
}

int TdmTransfertCreances::GetNumeroVavuv(std::int64_t regisseurId, const QString& etablissementId) {
    const auto h = LireHabilitation(etablissementId, regisseurId);
    return h ? h->numero : -1;
}

bool TdmTransfertCreances::AMemeImplantation(const QString& etablissementId, int numero) {
    return db::ScalarInteger(dm_.MyConnection(),
                             QStringLiteral("SELECT COUNT(*) FROM REGIES WHERE ETABLISSEMENT_ID = :e AND NUMERO = :n"),
                             {{QStringLiteral("e"), etablissementId}, {QStringLiteral("n"), numero}}) == 1;
}

void TdmTransfertCreances::GenererFichiers(const QString& dossier, const std::vector<CreanceTransferee>& liste,
                                           const HabilitationTransfert& habilitation, const QDate& dateTravail) {
    const auto coupe = [](const QString& t, int l) { return t.left(l); };
    dbf::DbfTable fca({C("ETSNUM", 8), C("CANUM", 13), C("CAORI", 1), C("C4CODE", 7), C("CAREF", 30), C("CARESP", 40),
                       C("CAADRESP", 40), C("CACORESP", 30), C("CACDPRESP", 5), C("CABDRESP", 40), L("CACRE"), N("CATDEB"),
                       N("CATCRED"), C("CASELED", 1), L("CAUTIL"), C("CAFACTN", 13)});
    dbf::DbfTable flc({C("CATRIM", 1), C("CANUM", 13), D("CADATE"), N("CADEBIT"), N("CACREDIT"), C("CALRAP", 1), D("CADRAP"),
                       D("CADELAI"), L("CAUTIL"), C("C4CODE", 7)});
    QString precedent;
    Currency reste;
    for (const auto& c : liste) {
        if (c.numero != precedent) {
            const int i = fca.AppendRecord();
            const QStringList valeurs{habilitation.etablissementId, c.numero, c.origine.left(1), c.natureRecette, c.reference,
                                      c.debiteur, c.adresse1, c.ville, c.codePostal, c.adresse2};
            const int largeurs[] = {8, 13, 1, 7, 30, 40, 40, 30, 5, 40};
            for (int k = 0; k < valeurs.size(); ++k) fca.SetString(i, k, coupe(valeurs[k], largeurs[k]));
            fca.SetBoolean(i, 10, false);
            fca.SetCurrency(i, 11, c.montantTotal);
            fca.SetCurrency(i, 12, c.montantRealise);
            fca.SetString(i, 13, QStringLiteral(" "));
            fca.SetBoolean(i, 14, false);
            fca.SetString(i, 15, coupe(c.facture, 13));
            reste = c.montantRealise;
        }
        precedent = c.numero;
        const Currency credit = std::min(reste, c.montantTotal);
        reste -= credit;
        const int i = flc.AppendRecord();
        flc.SetString(i, 0, QString::number(c.trimestre).left(1));
        flc.SetString(i, 1, coupe(c.numero, 13));
        if (c.dateCreance.isValid()) flc.SetDate(i, 2, c.dateCreance);
        flc.SetCurrency(i, 3, c.montantTotal);
        flc.SetCurrency(i, 4, credit);
        flc.SetBoolean(i, 8, false);
        flc.SetString(i, 9, coupe(c.natureRecette, 7));
    }
    // The date record names the authorisation even when no receivable goes.
    dbf::DbfTable cad({D("ZCADATE"), D("ZCADHAB"), C("ZCAETSN", 8), C("ZCAREGIE", 10)});
    const int i = cad.AppendRecord();
    if (dateTravail.isValid()) cad.SetDate(i, 0, dateTravail);
    if (habilitation.dateHabilitation.isValid()) cad.SetDate(i, 1, habilitation.dateHabilitation);
    cad.SetString(i, 2, coupe(habilitation.etablissementId, 8));
    cad.SetString(i, 3, coupe(habilitation.compteHabilitation, 10));
    fca.Save(dossier + QStringLiteral("/FCAREG.DBF"));
    flc.Save(dossier + QStringLiteral("/FLCAREG.DBF"));
    cad.Save(dossier + QStringLiteral("/CADATE.DBF"));
}

bool TdmTransfertCreances::Transferer(const QString& etablissementId, std::int64_t regisseurId, const QString& dossierTravail,
                                      const QString& destination) {
    const auto habilitation = LireHabilitation(etablissementId, regisseurId);
    if (!habilitation) return false;
    TdmTransferts transferts(dm_, ctx_);
    TdmTransferts::SupprimeFichiers(dossierTravail, FichiersCreances());
    try {
        GenererFichiers(dossierTravail, OuvrirListeCreances(etablissementId, regisseurId), *habilitation, ctx_.dateTravail);
        if (!TdmTransferts::FichiersPresents(dossierTravail, FichiersCreances()) ||
            !transferts.ZipTransfert(dossierTravail, NormaliserDossierTransfert(destination), FichiersCreances(), 0,
                                     PartieEtablissementRegie(etablissementId, habilitation->numero), QStringLiteral("CREANCES"))) {
            TdmTransferts::SupprimeFichiers(dossierTravail, FichiersCreances());
            return false;
        }
    } catch (...) {
        TdmTransferts::SupprimeFichiers(dossierTravail, FichiersCreances());
        throw;
    }
    dm_.GetLog(423, QString(), QStringLiteral("frmAssistTransfertCreances.Executer"));
    return true;
}

}  // namespace qor::ledrin::cash_office
