#include "torvane/rollover/ledger_rollover.h"

#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "torvane/rollover/row_copy.h"
#include "torvane/rollover/year_rollover.h"
#include "torvane/shell/torvane_program.h"

namespace qor::torvane::rollover {

TdmAssistBasculementLedrin::TdmAssistBasculementLedrin(TdmAssistBasculement& annee)
    : AnneeProgramme(Specificites().annee), annee_(annee) {}

bool TdmAssistBasculementLedrin::SurAncienneBase(const QString& nom) {
    return nom.contains(QStringLiteral("OLD"), Qt::CaseInsensitive) || nom == QLatin1String("qrSource");
}

db::Connection& TdmAssistBasculementLedrin::ConnexionPour(const QString& nom) {
    return SurAncienneBase(nom) ? annee_.Ancienne() : annee_.Nouvelle();
}

bool TdmAssistBasculementLedrin::NomenclatureRef() {
    NomenclatureReference =
        db::ScalarString(ConnexionPour(QStringLiteral("qrTravailOLD")),
                         QStringLiteral("SELECT NOMENCLATURE_REFERENCE FROM CONSTANTES"))
            .trimmed()
            .toUpper() == QLatin1String("O");
    return NomenclatureReference;
}

const std::vector<EtapeComptaGenerale>& TdmAssistBasculementLedrin::Etapes() {
    using E = EtapeComptaGenerale;
    static const std::vector<E> etapes = {
        {QStringLiteral("maj_creances"), E::Toujours, [](TdmAssistBasculementLedrin& m) { m.maj_creances(); }},
        {QStringLiteral("maj_teneurs"), E::Toujours, [](TdmAssistBasculementLedrin& m) { m.maj_teneurs(); }},
        {QStringLiteral("MAJAgences"), E::Toujours, [](TdmAssistBasculementLedrin& m) { m.MAJAgences(); }},
        {QStringLiteral("MAJEtabAgence"), E::Toujours, [](TdmAssistBasculementLedrin& m) { m.MAJEtabAgence(); }},
        {QStringLiteral("MAJBenefPaiements"), E::Toujours, [](TdmAssistBasculementLedrin& m) { m.MAJBenefPaiements(); }},
        {QStringLiteral("MAJDestPaiements"), E::Toujours, [](TdmAssistBasculementLedrin& m) { m.MAJDestPaiements(); }},
        {QStringLiteral("MAJAgencesBancaires"), E::Toujours, [](TdmAssistBasculementLedrin& m) { m.MAJAgencesBancaires(); }},
        {QStringLiteral("MAJVillesBancaires"), E::Toujours, [](TdmAssistBasculementLedrin& m) { m.MAJVillesBancaires(); }},
        {QStringLiteral("MAJLettresRelances"), E::Toujours, [](TdmAssistBasculementLedrin& m) { m.MAJLettresRelances(); }},
        {QStringLiteral("MAJTrimestres"), E::Toujours, [](TdmAssistBasculementLedrin& m) { m.MAJTrimestres(); }},
        {QStringLiteral("MAJPlanComptable"), E::SiNomenclatureReference,
         [](TdmAssistBasculementLedrin& m) { m.MAJPlanComptable(); }},
        {QStringLiteral("MAJTeneurs"), E::Toujours, [](TdmAssistBasculementLedrin& m) { m.MAJTeneurs(); }},
        {QStringLiteral("MAJComptesDepots"), E::Toujours, [](TdmAssistBasculementLedrin& m) { m.MAJComptesDepots(); }},
        {QStringLiteral("MAJEtabComptesDepots"), E::Toujours,
         [](TdmAssistBasculementLedrin& m) { m.MAJEtabComptesDepots(); }},
        {QStringLiteral("MAJCreances"), E::Toujours,
         [](TdmAssistBasculementLedrin& m) { m.MAJCreances(m.ListeSubdivisions); }},
        {QStringLiteral("MAJPrelevement"), E::SiPrelevements, [](TdmAssistBasculementLedrin& m) { m.MAJPrelevement(); }},
        {QStringLiteral("MAJTelepaiement"), E::SiAssistantInitialise,
         [](TdmAssistBasculementLedrin& m) { m.MAJTelepaiement(); }},
        {QStringLiteral("MAJEtabCpteSacd"), E::Toujours, [](TdmAssistBasculementLedrin& m) { m.MAJEtabCpteSacd(); }},
        {QStringLiteral("MAJRegies"), E::SiNomenclatureReference, [](TdmAssistBasculementLedrin& m) { m.MAJRegies(); }},
        {QStringLiteral("InitComptesMouvementes"), E::SiNomenclatureReference,
         [](TdmAssistBasculementLedrin& m) { m.InitComptesMouvementes(); }},
        {QStringLiteral("MAJBordereauxCheques"), E::SiNomenclatureReference,
         [](TdmAssistBasculementLedrin& m) { m.MAJBordereauxCheques(); }},
        {QStringLiteral("MAJBilanEntree"), E::SiNomenclatureReference,
         [](TdmAssistBasculementLedrin& m) { m.MAJBilanEntree(); }},
        {QStringLiteral("MAJElementsFinanciers"), E::Toujours,
         [](TdmAssistBasculementLedrin& m) { m.MAJElementsFinanciers(); }},
    };
    return etapes;
}

bool TdmAssistBasculementLedrin::ControlesBloquants(int typeBase, const std::vector<THabilVavuv>& habilA,
                                                    const std::vector<THabilVavuv>& habilB,
                                                    const std::vector<THabilVavuv>& habilC) {
    if (typeBase == kComptaBudgetaire) return false;
    return annee_.ExecuterControles(SectionControle::ComptaGenerale, true, [&](ContexteControles& x) {
        x.assistantInitialise = AssistantInitialise;
        x.habilA = habilA;
        x.habilB = habilB;
        x.habilC = habilC;
    });
}

bool TdmAssistBasculementLedrin::ControlesNonBloquants(const std::vector<THabilVavuv>& habilD) {
    const QStringList faits = {QStringLiteral("RG19d"), QStringLiteral("RG25"), QStringLiteral("RG28"), QStringLiteral("RG29")};
    ContexteControles x = annee_.ContexteDesControles();
    x.habilD = habilD;
    bool trouve = false;
    try {
        for (const QString& code : faits) trouve = annee_.Controles().Executer(x, code) || trouve;
    } catch (const std::exception& e) {
        // A check that only informs does not hold the change back.
        annee_.Main().GererErreur(e, MessageAffiche(759), MessageJournal(762), QStringLiteral("TdmAssistBasculementLedrin.ControlesNonBloquants"));
        return false;
    }
    return trouve || Resultats().Trouve(QStringLiteral("RG14")) || Resultats().Trouve(QStringLiteral("RG15"));
}

bool TdmAssistBasculementLedrin::ControleRG14() {
    ContexteControles x = annee_.ContexteDesControles();
    try {
        return annee_.Controles().Executer(x, QStringLiteral("RG14"));
    } catch (const std::exception& e) {
        annee_.Main().Log('E', QString::fromUtf8(e.what()) + QStringLiteral(" TdmAssistBasculementLedrin.ControleRG14"), {});
        throw;
    }
}

bool TdmAssistBasculementLedrin::ControleRG15() {
    ContexteControles x = annee_.ContexteDesControles();
    try {
        return annee_.Controles().Executer(x, QStringLiteral("RG15"));
    } catch (const std::exception& e) {
        annee_.Main().Log('E', QString::fromUtf8(e.what()) + QStringLiteral(" TdmAssistBasculementLedrin.ControleRG15"), {});
        throw;
    }
}

const ResultatsControles& TdmAssistBasculementLedrin::Resultats() const { return annee_.Controles(); }

QStringList TdmAssistBasculementLedrin::MAJComptabiliteGenerale() {
    QStringList faites;
    for (const EtapeComptaGenerale& e : Etapes()) {
        const bool a = e.quand == EtapeComptaGenerale::Toujours ||
                       (e.quand == EtapeComptaGenerale::SiNomenclatureReference && NomenclatureReference) ||
                       (e.quand == EtapeComptaGenerale::SiPrelevements && PrelevementsExistent) ||
                       (e.quand == EtapeComptaGenerale::SiAssistantInitialise && AssistantInitialise);
        if (!a) continue;
        if (e.faire) {
            try {
                e.faire(*this);
            } catch (const std::exception& x) {
                // The step that failed is told and logged under its name ("Erreur lors du
                // basculement."), the server's refusals in the program's words; the wizard then
                // rolls both bases back. These steps leave their errors to the wizard alone.
                static const QStringList sansGestionnaire = {
                    QStringLiteral("maj_creances"),           QStringLiteral("maj_teneurs"),
                    QStringLiteral("MAJTelepaiement"),        QStringLiteral("InitComptesMouvementes"),
                    QStringLiteral("MAJBilanEntree"),         QStringLiteral("MAJElementsFinanciers")};
                if (!sansGestionnaire.contains(e.nom))
                    annee_.Main().GererErreur(x, kTexteErreur, MessageJournal(761), QStringLiteral("TdmAssistBasculementLedrin.") + e.nom);
                throw;
            }
        }
        faites << e.nom;
        if (ApresEtape) ApresEtape(e.nom);
    }
    return faites;
}

bool TdmAssistBasculementLedrin::ExisteRecettesExterieures() {
    db::Connection& ancienne = ConnexionPour(QStringLiteral("qrRecettesExtOLD"));
    return db::Exists(ancienne, QStringLiteral("SELECT 1 FROM RECETTES_EXT_RECEPTIONNEES R JOIN ETABLISSEMENTS E ON "
                                               "E.ETABLISSEMENT_ID = R.ETABLISSEMENT_ID WHERE E.COMPTA_GENE = 'O' LIMIT 1")) ||
           db::Exists(ancienne, QStringLiteral("SELECT 1 FROM MEMOIRES_RECEPTIONNES M JOIN ETABLISSEMENTS E ON "
                                               "E.ETABLISSEMENT_ID = M.ETABLISSEMENT_ID WHERE E.COMPTA_GENE = 'O' LIMIT 1"));
}

void TdmAssistBasculementLedrin::maj_creances() {
    db::Connection& ancienne = ConnexionPour(QStringLiteral("qrMajCreancesOLD"));
    try {
        if (db::Exists(ancienne, QStringLiteral("SELECT 1 FROM VERSIONS_BASE WHERE VERSION = '15.9'"))) return;
        // The pupil's establishment of the receivables before 2015: an establishment without vouchers
        // names its support when a pupil is named; another its own code when the receivable's number
        // carries it.
        db::Run(ancienne,
                QStringLiteral("UPDATE CREANCES C LEFT JOIN SACD_SANS_PJ S ON S.SACD_ID = C.ETABLISSEMENT_ID SET C.ETAB_ELEVE = "
                               "CASE WHEN C.ORIGINE IS NULL OR C.ORIGINE <> '1' THEN NULL "
                               "WHEN S.SACD_ID IS NOT NULL THEN IF(COALESCE(C.NUMERO_ELEVE, '') <> '', S.ETABLISSEMENT_ID, NULL) "
                               "WHEN SUBSTRING(C.NUMERO, 6, 2) = SUBSTRING(C.ETABLISSEMENT_ID, 7, 2) THEN C.ETABLISSEMENT_ID "
                               "ELSE NULL END WHERE C.EXERCICE < 2015"));
        db::Run(ancienne, QStringLiteral("INSERT INTO VERSIONS_BASE (VERSION) VALUES ('15.9')"));
    } catch (const std::exception& e) {
        annee_.Main().Log('E', QStringLiteral("LEDR : Erreur lors de la mise à jour des créances ") + QString::fromUtf8(e.what()),
                          QStringLiteral("TdmAssistBasculementLedrin.maj_creances"));
        throw;
    }
}

namespace {

void copierTable(TdmAssistBasculementLedrin& m, const QString& table, const QStringList& colonnes, const QString& source,
                 const QString& identifiant, const QSet<QString>& deuxCotes = {}) {
    Copie c;
    c.table = table;
    c.colonnes = colonnes;
    c.source = source;
    c.identifiant = identifiant;
    c.deuxCotes = deuxCotes;
    Copier(m.ConnexionPour(QStringLiteral("qrSourceOLD")), m.ConnexionPour(QStringLiteral("qrInsert")), c, m.MaxIdCopie);
}

}  // namespace

void TdmAssistBasculementLedrin::MAJBenefPaiements() {
    // The payees of the general accounts' establishments: those of the accounting officer ("C") and
    // the standing one ("00000A").
    copierTable(*this, QStringLiteral("BENEFICIAIRES_PAIEMENTS"),
                {QStringLiteral("BENEFICIAIRE_PAIEMENT_ID"), QStringLiteral("ETABLISSEMENT_ID"), QStringLiteral("NUMERO"),
                 QStringLiteral("CA_ORDO"), QStringLiteral("MODE_PAIEMENT_ID"), QStringLiteral("LIBELLE"),
                 QStringLiteral("RAISON_SOCIALE"), QStringLiteral("ADRESSE1"), QStringLiteral("ADRESSE2"),
                 QStringLiteral("CODE_POSTAL"), QStringLiteral("VILLE"), QStringLiteral("DOMICILIATION"),
                 QStringLiteral("ORIGINE"), QStringLiteral("RIB"), QStringLiteral("IBAN"), QStringLiteral("BIC"),
                 QStringLiteral("SEPA")},
                QStringLiteral("SELECT B.BENEFICIAIRE_PAIEMENT_ID, B.ETABLISSEMENT_ID, B.NUMERO, 0, B.MODE_PAIEMENT_ID, B.LIBELLE, "
                               "B.RAISON_SOCIALE, B.ADRESSE1, B.ADRESSE2, B.CODE_POSTAL, B.VILLE, B.DOMICILIATION, B.ORIGINE, "
                               "B.RIB, B.IBAN, B.BIC, B.SEPA FROM BENEFICIAIRES_PAIEMENTS B JOIN ETABLISSEMENTS E ON "
                               "E.ETABLISSEMENT_ID = B.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' WHERE B.ORIGINE = 'C' OR "
                               "B.NUMERO = '00000A' ORDER BY B.BENEFICIAIRE_PAIEMENT_ID"),
                QStringLiteral("BENEFICIAIRE_PAIEMENT_ID"));
}

void TdmAssistBasculementLedrin::MAJDestPaiements() {
    copierTable(*this, QStringLiteral("DESTINATAIRES_PAIEMENTS"),
                {QStringLiteral("DESTINATAIRE_PAIEMENT_ID"), QStringLiteral("BENEFICIAIRE_PAIEMENT_ID"),
                 QStringLiteral("MODE_PAIEMENT_ID"), QStringLiteral("LIBELLE"), QStringLiteral("RAISON_SOCIALE"),
                 QStringLiteral("DOMICILIATION"), QStringLiteral("VILLE"), QStringLiteral("RIB"), QStringLiteral("IBAN"),
                 QStringLiteral("BIC"), QStringLiteral("SEPA")},
                QStringLiteral("SELECT D.DESTINATAIRE_PAIEMENT_ID, D.BENEFICIAIRE_PAIEMENT_ID, D.MODE_PAIEMENT_ID, D.LIBELLE, "
                               "D.RAISON_SOCIALE, D.DOMICILIATION, D.VILLE, D.RIB, D.IBAN, D.BIC, D.SEPA FROM "
                               "DESTINATAIRES_PAIEMENTS D JOIN BENEFICIAIRES_PAIEMENTS B ON B.BENEFICIAIRE_PAIEMENT_ID = "
                               "D.BENEFICIAIRE_PAIEMENT_ID AND B.ORIGINE = 'C' JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
                               "B.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' ORDER BY D.DESTINATAIRE_PAIEMENT_ID"),
                QStringLiteral("DESTINATAIRE_PAIEMENT_ID"));
}

void TdmAssistBasculementLedrin::MAJAgencesBancaires() {
    copierTable(*this, QStringLiteral("AGENCES_BANCAIRES"),
                {QStringLiteral("AGENCE_BANCAIRE_ID"), QStringLiteral("CODE"), QStringLiteral("LIBELLE"),
                 QStringLiteral("CODE_METROPOLE"), QStringLiteral("ORDRE_TRI")},
                QStringLiteral("SELECT AGENCE_BANCAIRE_ID, CODE, LIBELLE, CODE_METROPOLE, ORDRE_TRI FROM AGENCES_BANCAIRES "
                               "ORDER BY AGENCE_BANCAIRE_ID"),
                QStringLiteral("AGENCE_BANCAIRE_ID"));
}

void TdmAssistBasculementLedrin::MAJVillesBancaires() {
    copierTable(*this, QStringLiteral("VILLES_BANCAIRES"),
                {QStringLiteral("VILLE_BANCAIRE_ID"), QStringLiteral("CODE"), QStringLiteral("LIBELLE")},
                QStringLiteral("SELECT VILLE_BANCAIRE_ID, CODE, LIBELLE FROM VILLES_BANCAIRES ORDER BY VILLE_BANCAIRE_ID"),
                QStringLiteral("VILLE_BANCAIRE_ID"));
}

void TdmAssistBasculementLedrin::MAJLettresRelances() {
    Copie c;
    c.table = QStringLiteral("LETTRES_RELANCES");
    c.colonnes = {QStringLiteral("LETTRE_RELANCE_ID"), QStringLiteral("LIBELLE"), QStringLiteral("TEXTE")};
    // The suite's own letter is the new year's already; a letter whose label the new year holds stays
    // the new year's one (the editions find it by its label).
    c.source = QStringLiteral("SELECT LETTRE_RELANCE_ID, LIBELLE, TEXTE FROM LETTRES_RELANCES WHERE LETTRE_RELANCE_ID <> 1 "
                              "ORDER BY LETTRE_RELANCE_ID");
    c.identifiant = QStringLiteral("LETTRE_RELANCE_ID");
    c.blancsGardes = {QStringLiteral("TEXTE")};
    c.ignorees = {1062};
    Copier(ConnexionPour(QStringLiteral("qrLettresOLD")), ConnexionPour(QStringLiteral("qrInsertLettre")), c, MaxIdCopie);
}

void TdmAssistBasculementLedrin::MAJTrimestres() {
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrInsertTrimestre"));
    const int an = static_cast<int>(db::ScalarInteger(nouvelle, QStringLiteral("SELECT ANNEE_EXERCICE FROM CONSTANTES")));
    // The new base may hold terms of its creation: the change gives them the year's dates.
    const struct {
        int id;
        QDate debut;
        int rang;
    } termes[] = {{1, QDate(an, 9, 2), 3}, {2, QDate(an, 1, 1), 1}, {3, QDate(an, 4, 15), 2}};
    for (const auto& t : termes)
        db::Run(nouvelle,
                QStringLiteral("INSERT INTO TRIMESTRES (TRIMESTRE_ID, DEBUT, RANG) VALUES (:id, :d, :r) "
                               "ON DUPLICATE KEY UPDATE DEBUT = VALUES(DEBUT), RANG = VALUES(RANG)"),
                {{QStringLiteral("id"), t.id}, {QStringLiteral("d"), t.debut}, {QStringLiteral("r"), t.rang}});
}

void TdmAssistBasculementLedrin::MAJBordereauxCheques() {
    auto source = db::OpenStatement(
        ConnexionPour(QStringLiteral("qrCompteBordCheqOLD")),
        QStringLiteral("SELECT B.BORDEREAU_CHEQUE_ID, B.COMPTE_DEPOT_ID, B.TYPE_BORDEREAU, B.NB_CHEQUES_MAX, C.NUMERO, "
                       "C.ETABLISSEMENT_ID FROM BORDEREAUX_CHEQUES B "
                       "JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = B.COMPTE_DEPOT_ID "
                       "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = D.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' "
                       "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = B.COMPTE_CG_ID "
                       "JOIN COMPTES_REFERENCES_PLAN R ON R.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                       "ORDER BY B.BORDEREAU_CHEQUE_ID"));
    db::Connection& nouvelle = ConnexionPour(QStringLiteral("qrInsertBordChq"));
    for (source->First(); !source->Eof(); source->Next()) {
        const std::int64_t id = source->Fields(0).AsLargeInt();
        const std::int64_t compte = db::ScalarInteger(
            nouvelle, QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :etab AND NUMERO = :numero"),
            {{QStringLiteral("etab"), source->Fields(5).AsString()}, {QStringLiteral("numero"), source->Fields(4).AsString()}},
            -1);
        if (compte >= 0) {
            try {
                db::Run(nouvelle,
                        QStringLiteral("INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_DEPOT_ID, COMPTE_CG_ID, "
                                       "TYPE_BORDEREAU, NB_CHEQUES_MAX) VALUES (:id, :depot, :compte, :type, :nb)"),
                        {{QStringLiteral("id"), static_cast<long long>(id)},
                         {QStringLiteral("depot"), static_cast<long long>(source->Fields(1).AsLargeInt())},
                         {QStringLiteral("compte"), static_cast<long long>(compte)},
                         {QStringLiteral("type"), ValeurChamp(source->Fields(2))},
                         {QStringLiteral("nb"), std::min(source->Fields(3).AsInteger(), 200)}});
            } catch (const db::DbError& e) {
                // A type already there, or a deposit account the new base does not hold: not carried.
                if (e.code() != 1062 && e.code() != 1452) throw;
            }
        }
        MaxIdCopie = std::max(MaxIdCopie, id);
    }
}

bool TdmAssistBasculementLedrin::existeCreanceNonSoldee() {
    if (!creancesListees_) {
        ListerCreancesNonSoldees(ConnexionPour(QStringLiteral("qrCreancesOLD")), CreancesNonSoldees, CreancesSoldees);
        creancesListees_ = true;
    }
    return !CreancesNonSoldees.isEmpty();
}

bool TdmAssistBasculementLedrin::CreancesEnAttente() {
    ComptesSansCorresp = {};
    if (!NomenclatureReference) return existeCreanceNonSoldee();
    existeCreanceNonSoldee();
    ComptesSansCorresp = ChercherComptesSansCorrespondance(ConnexionPour(QStringLiteral("qrCreancesAgenceEnAttenteOld")),
                                                           ConnexionPour(QStringLiteral("qrCptAutoriseCreance")),
                                                           CreancesSoldees);
    return !ComptesSansCorresp.vide();
}

report::Report& TdmAssistBasculementLedrin::EditionCreancesEnAttente(const QDate& date) {
    db::Connection& ancienne = ConnexionPour(QStringLiteral("qrCreancesEnAttenteREOld"));
    ppRptCreancesEnAttente_.reset();
    qrCreancesEnAttenteREOld_ = RequeteCreancesEnAttenteRE(ancienne, ComptesSansCorresp, CreancesSoldees);
    qrCreancesEnAttenteAutresOld_ = RequeteCreancesEnAttenteAutres(ancienne, ComptesSansCorresp, CreancesSoldees);
    TEntetePage entete = EnteteAgence(ancienne, date);
    // The list belongs to the year the receivables are carried into.
    entete.exercice += 1;
    ppRptCreancesEnAttente_ = CreerEtatCreancesEnAttente(*qrCreancesEnAttenteREOld_, *qrCreancesEnAttenteAutresOld_, entete,
                                                         MasqueMontantAnterieur(ancienne));
    return *ppRptCreancesEnAttente_;
}

TEntetePage TdmAssistBasculementLedrin::EnteteAgence(db::Connection& ancienne, const QDate& date) {
    const QString agence = db::ScalarString(
        ancienne, QStringLiteral("SELECT ETABLISSEMENT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = AGENCE_ID "
                                 "AND LETTRE_ENCAISSEMENTS = 'A' ORDER BY ETABLISSEMENT_ID"));
    TEntetePage entete = TEntetePage::Lire(ancienne, agence);
    entete.exercice = static_cast<int>(db::ScalarInteger(ancienne, QStringLiteral("SELECT ANNEE_EXERCICE FROM CONSTANTES")));
    entete.dateTravail = date;
    return entete;
}

report::Report& TdmAssistBasculementLedrin::EditionPaiements(PaiementsEnAttente genre, const QDate& date) {
    db::Connection& ancienne = ConnexionPour(QStringLiteral("qrEditPaiementsDiffOld"));
    ppRptPaiements_.reset();
    qrEditPaiementsOld_ = RequetePaiementsEnAttente(ancienne, genre);
    const TEntetePage entete = EnteteAgence(ancienne, date);
    ppRptPaiements_ = CreerEtatPaiements(*qrEditPaiementsOld_, genre, entete, MasqueMontantAnterieur(ancienne), date);
    return *ppRptPaiements_;
}

}  // namespace qor::torvane::rollover
