#include "pilvo/shell/reversal_records.h"

#include "platform/db/dataset.h"

namespace qor::pilvo {

namespace {

QString rtrim(const QString& s) {
    int n = static_cast<int>(s.size());
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}
QChar premier(const QString& s) { return s.isEmpty() ? QLatin1Char(' ') : s.at(0); }

struct Row {
    db::Dataset& q;
    const db::Field& f(const QString& n) const { return q.FieldByName(n); }
    QString s(const QString& n) const { return f(n).AsString(); }
    int i(const QString& n, int nul = 0) const { return f(n).IsNull() ? nul : static_cast<int>(f(n).AsInteger()); }
    Currency c(const QString& n) const { return f(n).IsNull() ? Currency() : f(n).AsCurrency(); }
    QString col(int k, const char* suffix = "") const { return QStringLiteral("COLUMN%1%2").arg(k).arg(QLatin1String(suffix)); }
};

}  // namespace

void TExtourneLiquidee::SetExtourne(std::unique_ptr<TExtourne> e) {
    if (e.get() != extourne_.get() && FState != isNew) FState = isModified;
    extourne_ = std::move(e);
}

void TExtourneLiquidee::SetLigneImputation(std::unique_ptr<TLigneImputation> l) {
    if (l.get() != ligne_.get() && FState != isNew) FState = isModified;
    ligne_ = std::move(l);
}

void TExtournesLiquidees::ChargerMandats(db::Dataset& q) {
    Clear();
    const Row r{q};
    for (q.First(); !q.Eof(); q.Next()) {
        auto& lien = dynamic_cast<TExtourneLiquidee&>(AddEtat(isNew));
        auto m = std::make_unique<TMandatExtourne>();
        m->SetID(rtrim(r.s(r.col(2))));
        m->SetEtat(isUnchanged);
        m->numero = r.i(r.col(1));
        m->montant = r.c(r.col(4));
        m->montantRealise = r.c(r.col(3));
        m->reference = r.s(r.col(5));
        m->imputationId = r.i(r.col(13));
        m->compteId = r.i(r.col(12));
        m->receptionId = r.i(r.col(10));
        m->transfertEcritureId = r.i(r.col(11));
        m->fournisseurId = r.i(r.col(14));
        m->compteCap = premier(r.s(r.col(15)));
        m->noMandat = r.i(r.col(16));
        m->noLiquidation = r.s(r.col(17));
        m->noBordereau = r.i(r.col(9));
        auto l = std::make_unique<TLigneImputation>();
        l->SetEtat(isUnchanged);
        l->SetID(rtrim(r.s(r.col(25))));
        l->serviceId = r.i(r.col(6));
        l->domaineId = r.i(r.col(7));
        l->activiteId = r.i(r.col(8));
        l->compteId = r.i(r.col(18));
        l->serviceCode = r.s(r.col(6, "A"));
        l->domaineCode = r.s(r.col(7, "A"));
        l->activiteCode = r.s(r.col(8, "A"));
        l->compteCode = r.s(r.col(18, "A"));
        l->imputationId = r.i(r.col(13));
        l->reimputationId = r.i(r.col(19));
        l->montant = l->montantInitial = r.c(r.col(22));
        l->montantReimpute = r.c(r.col(20));
        l->extourneId = r.i(r.col(2));
        l->depassement = r.s(r.col(26)) == QLatin1String("O");
        lien.SetExtourne(std::move(m));
        lien.SetLigneImputation(std::move(l));
    }
}

void TExtournesLiquidees::ChargerRecettes(db::Dataset& q) {
    Clear();
    const Row r{q};
    for (q.First(); !q.Eof(); q.Next()) {
        auto& lien = dynamic_cast<TExtourneLiquidee&>(AddEtat(isNew));
        auto e = std::make_unique<TRecetteExtourne>();
        e->SetID(rtrim(r.s(QStringLiteral("RECETTE_EXTOURNE_ID"))));
        e->SetEtat(isUnchanged);
        e->numero = r.i(QStringLiteral("NUMERO"));
        e->montant = r.c(QStringLiteral("MONTANT_RE"));
        e->montantRealise = r.c(QStringLiteral("MONTANT_REALISE"));
        e->reference = rtrim(r.s(QStringLiteral("REFERENCE")));
        e->imputationId = r.i(QStringLiteral("IMPUTATION_ID_RE"));
        e->compteId = r.i(QStringLiteral("COMPTE_ID_RE"));
        e->receptionId = r.i(QStringLiteral("RECEPTION_ID"));
        e->transfertEcritureId = r.i(QStringLiteral("TRANSFERT_ECRITURE_ID"));
        e->compteImputation = r.s(QStringLiteral("COMPTE_IMPUTATION"));
        // Through the tracking setters, after the state: a filled value leaves the item modified.
        e->SetDebiteur(r.s(QStringLiteral("DEBITEUR")));
        e->SetComptePar(premier(r.s(QStringLiteral("COMPTE_PAR"))));
        e->SetNoOrdre(r.i(QStringLiteral("NO_ORDRE")));
        e->noBordereau = r.i(QStringLiteral("NO_BORDEREAU"));
        auto l = std::make_unique<TLigneImputation>();
        l->SetEtat(isUnchanged);
        l->SetID(rtrim(r.s(QStringLiteral("RECETTE_IMPUTATION_ID"))));
        l->imputationId = r.i(QStringLiteral("IMPUTATION_ID_RI"));
        l->reimputationId = r.i(QStringLiteral("REIMPUTATION_ID"));
        l->serviceId = r.i(QStringLiteral("SERVICE_ID"));
        l->domaineId = r.i(QStringLiteral("DOMAINE_ID"));
        l->activiteId = r.i(QStringLiteral("ACTIVITE_ID"));
        l->compteId = r.i(QStringLiteral("COMPTE_ID"));
        l->serviceCode = r.s(QStringLiteral("CODE_SER"));
        l->domaineCode = r.s(QStringLiteral("CODE_DOM"));
        l->activiteCode = r.s(QStringLiteral("CODE_ACT"));
        l->compteCode = r.s(QStringLiteral("CODE_CPT"));
        l->montant = l->montantInitial = r.c(QStringLiteral("MONTANT_RI"));
        l->montantReimpute = r.c(QStringLiteral("MONTANT_REIMPUTE"));
        l->extourneId = r.i(QStringLiteral("RECETTE_EXTOURNE_ID"));
        l->depassement = r.s(QStringLiteral("DEPASSEMENT")) == QLatin1String("O");
        lien.SetExtourne(std::move(e));
        lien.SetLigneImputation(std::move(l));
    }
}

Currency TExtournesLiquidees::GetTotal(bool sansDepassement) const {
    Currency total;
    for (int i = 0; i < Count(); ++i) {
        const TLigneImputation* l = Lien(i).Ligne();
        if (l == nullptr || (sansDepassement && l->depassement)) continue;
        total = total + l->montant;
    }
    return total;
}

void TLiquidation::Charger(db::Dataset& q) {
    if (q.IsEmpty()) {
        SetID(QStringLiteral("-1"));
        return;
    }
    q.First();
    const Row r{q};
    fournisseurId = r.i(QStringLiteral("FOURNISSEUR_ID"));
    tiersId = r.i(QStringLiteral("TIERS_ID"), -1);
    mandatId = r.i(QStringLiteral("MANDAT_ID"), -1);
    engagementId = r.i(QStringLiteral("ENGAGEMENT_ID"));
    etablissementId = rtrim(r.s(QStringLiteral("ETABLISSEMENT_ID")));
    montant_ = r.c(QStringLiteral("MONTANT"));
    rejetId = r.i(QStringLiteral("REJET_ID"));
    numero = r.i(QStringLiteral("NUMERO"));
    reference_ = rtrim(r.s(QStringLiteral("REFERENCE")));
    commentaire = r.s(QStringLiteral("COMMENTAIRE"));
    dateSaisie = r.f(QStringLiteral("DATE_SAISIE")).AsDate();
    nbPieces = r.i(QStringLiteral("NB_PIECES"));
    nbPiecesModifie = r.i(QStringLiteral("NB_PIECES_MODIFIE"));
    origine = rtrim(r.s(QStringLiteral("ORIGINE")));
    totalFournisseur = r.c(QStringLiteral("TOTAL_FOURNISSEUR"));
    raisonFournisseurMandat = r.s(QStringLiteral("RAISON_FOURNISSEUR_MANDAT"));
    raisonTiersMandat = r.s(QStringLiteral("RAISON_TIERS_MANDAT"));
    ribMandat = rtrim(r.s(QStringLiteral("RIB_MANDAT")));
    domiciliationMandat = r.s(QStringLiteral("DOMICILIATION_MANDAT"));
    partielle = r.s(QStringLiteral("PARTIELLE"));
    numMandat = r.s(QStringLiteral("NUMMANDAT"));
    servCode = r.s(QStringLiteral("SERVCODE"));
    compte = r.s(QStringLiteral("COMPTE"));
    noBordereau = r.s(QStringLiteral("NO_BORDEREAU"));
    noMandat = r.s(QStringLiteral("NO_MANDAT"));
    compteId = r.i(QStringLiteral("COMPTE_ID"));
    marche = r.s(QStringLiteral("marche")) == QLatin1String("O");
    noFacture = rtrim(r.s(QStringLiteral("NO_FACTURE")));
}

int TLiquidation::VerifierConcurrence(const LigneListe& ligne) const {
    if (ID() == QLatin1String("-1")) return 2;
    if (mandatId != -1) return 3;
    const bool change = rtrim(ligne.reference) != reference_ || ligne.nbPieces != nbPieces ||
                        !(ligne.montant == extournes_.GetTotal(false));
    return change ? 1 : 0;
}

void TRecetteSaisie::Charger(db::Dataset& q) {
    if (q.IsEmpty()) {
        SetID(QStringLiteral("-1"));
        return;
    }
    q.First();
    const Row r{q};
    debiteur = r.s(QStringLiteral("DEBITEUR"));
    ordreRecettesId = r.i(QStringLiteral("ORDRE_RECETTES_ID"), -1);
    etablissementId = rtrim(r.s(QStringLiteral("ETABLISSEMENT_ID")));
    montant = r.c(QStringLiteral("MONTANT"));
    numero = r.i(QStringLiteral("NUMERO"));
    reference = rtrim(r.s(QStringLiteral("REFERENCE")));
    dateSaisie = r.f(QStringLiteral("DATE_SAISIE")).AsDate();
    nbPieces = r.i(QStringLiteral("NB_PIECES"));
    origine = rtrim(r.s(QStringLiteral("ORIGINE")));
}

int TRecetteSaisie::VerifierConcurrence(const LigneListe& ligne) const {
    if (ID() == QLatin1String("-1")) return 2;
    if (ordreRecettesId != -1) return 3;
    const bool change = rtrim(ligne.reference) != reference || ligne.nbPieces != nbPieces ||
                        !(ligne.montant == extournes_.GetTotal(false));
    return change ? 1 : 0;
}

}  // namespace qor::pilvo
