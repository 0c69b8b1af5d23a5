#include "pilvo/imputation/commitment_controllers.h"

#include "framework/exceptions.h"

namespace qor::pilvo {

namespace {

const TReferenceTypes kServiceDomaineActivite{rtService, rtDomaine, rtActivite};

}  // namespace

QString TImputationEngagControler::requeteServices(db::NamedValues& valeurs) const {
    valeurs = {{QStringLiteral("ETABLISSEMENT_ID"), etablissementId},
               {QStringLiteral("RESTRICTION_SERVICE_ID"), restrictionServiceId}};
    return QStringLiteral(
        "SELECT SE.SERVICE_ID, SE.CODE, SE.LIBELLE, SE.SERVICE_REFERENCE_ID FROM SERVICE_RESTRICTION SE "
        "JOIN IMPUTATIONS I ON I.SERVICE_ID = SE.SERVICE_ID WHERE SE.ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
        "AND SE.UTILISATION = 'D' AND SE.RESTRICTION_SERVICE_ID = :RESTRICTION_SERVICE_ID "
        "GROUP BY SE.SERVICE_ID, SE.CODE, SE.LIBELLE, SE.SERVICE_REFERENCE_ID ORDER BY SE.CODE");
}

void TImputationEngagControler::FillServices() {
    groupe().ViderLigne(0);
    db::NamedValues v;
    const QString sql = requeteServices(v);
    remplirLigne(0, Forme::Service, sql, v);
}

void TImputationEngagControler::FillDomaines() {
    groupe().ViderLigne(1);
    remplirLigne(1, Forme::Reserve,
                 QStringLiteral("SELECT DOM.DOMAINE_ID, DOM.CODE, DOM.LIBELLE, DOM.RESERVE FROM DOMAINE_RESTRICTION DOM "
                                "JOIN IMPUTATIONS I ON I.DOMAINE_ID = DOM.DOMAINE_ID WHERE DOM.RESTRICTION_DOMAINE_ID = "
                                ":RESTRICTION_DOMAINE_ID AND I.SERVICE_ID = :SERVICE_ID GROUP BY DOM.DOMAINE_ID, "
                                "DOM.CODE, DOM.LIBELLE, DOM.RESERVE ORDER BY DOM.CODE"),
                 {{QStringLiteral("RESTRICTION_DOMAINE_ID"), restrictionDomaineId},
                  {QStringLiteral("SERVICE_ID"), travail_.Service.Id}});
}

void TImputationEngagControler::FillActivites() {
    const int imputation = travail_.ImputationId;
    groupe().LireReferences(travail_);
    travail_.ImputationId = imputation;
    const QString exclusion = conditionExclusion();
    groupe().ViderLigne(2);
    remplirLigne(2, Forme::Reserve,
                 QStringLiteral("SELECT DISTINCT AC.ACTIVITE_ID, AC.CODE, AC.LIBELLE, AC.RESERVE FROM ACTIVITE_RESTRICTION AC "
                                "JOIN IMPUTATIONS I ON I.ACTIVITE_ID = AC.ACTIVITE_ID WHERE AC.RESTRICTION_ACTIVITE_ID = "
                                ":RESTRICTION_ACTIVITE_ID AND I.SERVICE_ID = :SERVICE_ID AND I.DOMAINE_ID = :DOMAINE_ID\n") +
                     exclusion + QStringLiteral(" ORDER BY AC.CODE"),
                 {{QStringLiteral("RESTRICTION_ACTIVITE_ID"), restrictionActiviteId},
                  {QStringLiteral("SERVICE_ID"), travail_.Service.Id},
                  {QStringLiteral("DOMAINE_ID"), travail_.Domaine.Id}});
}

void TImputationEngagControler::ComboboxEnter(TReferenceType type) {
    const int imputation = travail_.ImputationId;
    groupe().LireReferences(travail_);
    travail_.ImputationId = imputation;
    if (type == rtDomaine) FillDomaines();
    if (type == rtActivite) FillActivites();
}

Currency TImputationEngagControler::ComboboxSelectItem(TReferenceType type, TReferenceDatas& record) {
    switch (type) {
        case rtService: {
            const Currency total = GetCreditsService(typeService);
            if (grille_) {
                grille_->Restrictions().clear();
                if (record.Renseignes.count(rtService)) {
                    grille_->Restrictions() = {rgService};
                    grille_->ServiceId() = record.Service.Id;
                }
            }
            if (!lecture_) {
                groupe().ViderLigne(1);
                groupe().ViderLigne(2);
            }
            return total;
        }
        case rtDomaine:
            if (!lecture_) groupe().ViderLigne(2);
            return GetDisponible(rtDomaine, record);
        case rtActivite:
            return GetDisponible(rtActivite, record);
        default:
            return Currency();
    }
}

bool TImputationEngagControler::CheckSelection() {
    const TReferenceTypes r = groupe().GetRenseignes();
    if (r == kServiceDomaineActivite && travail_.ImputationId != -1) return true;
    if (!r.count(rtService)) throw EQorError(QStringLiteral("Le Service est vide"));
    if (!r.count(rtDomaine)) throw EQorError(QStringLiteral("Le Domaine est vide"));
    if (!r.count(rtActivite)) throw EQorError(QStringLiteral("L'activité est vide"));
    return false;
}

void TImputationEngagControler::Clear() {
    groupe().ViderTout();
    travail_.Service.Id = travail_.Domaine.Id = travail_.Activite.Id = -1;
    travail_.Service.Code.clear();
    travail_.Domaine.Code.clear();
    travail_.Activite.Code.clear();
}

void TImputationEngagControler::Read() {
    lecture_ = true;
    try {
        TCustomRecetteControler::Read();
    } catch (...) {
        lecture_ = false;
        throw;
    }
    lecture_ = false;
}

void TImputationEngagControler::LoadCombos() {
    const TReferenceDatas e = externe_;
    travail_ = e;
    const auto finir = [&] {
        FillActivite(e.Activite.Id);
        SelectById(0, e.Service.Id);
        SelectById(1, e.Domaine.Id);
        SelectById(2, e.Activite.Id);
    };
    if (source == srcGrille) {
        if (recordCount < 2)
            FillServices();
        else
            FillService(e.Service.Id);
        FillDomaines();
        finir();
        return;
    }
    switch (mode) {
        case mdCreation:
            if (grille_) grille_->Montrer(true);
            if (recordCount == 1) {
                FillServices();
                FillDomaine(-1);
                FillActivite(-1);
                SelectById(0, e.Service.Id);
                groupe().EffacerLigne(1);
            } else {
                FillService(e.Service.Id);
                FillDomaines();
                SelectById(0, e.Service.Id);
                SelectById(1, e.Domaine.Id);
            }
            groupe().EffacerLigne(2);
            return;
        case mdVisualisation:
            if (grille_) grille_->Montrer(false);
            FillService(e.Service.Id);
            FillDomaine(e.Domaine.Id);
            finir();
            return;
        case mdModification:
            if (grille_) grille_->Montrer(false);
            if (recordCount == 1)
                FillServices();
            else
                FillService(e.Service.Id);
            FillDomaine(e.Domaine.Id);
            finir();
            return;
    }
}

// ---- supply orders ----

QString TImputationApproControler::requeteServices(db::NamedValues& valeurs) const {
    if (typeDocument != 3) return TImputationEngagControler::requeteServices(valeurs);
    valeurs = {{QStringLiteral("ETABLISSEMENT_ID"), etablissementId},
               {QStringLiteral("RESTRICTION_SERVICE_ID"), restrictionServiceId},
               {QStringLiteral("serie"), serieId}};
    return QStringLiteral(
        "SELECT SE.SERVICE_ID, SE.CODE, SE.LIBELLE, SE.SERVICE_REFERENCE_ID FROM SERVICE_RESTRICTION SE "
        "JOIN IMPUTATIONS I ON I.SERVICE_ID = SE.SERVICE_ID "
        "INNER JOIN AUTORISE_LES_SERVICES ASER ON ASER.SERIE_ID = :serie AND ASER.SERVICE_ID = SE.SERVICE_ID "
        "WHERE SE.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND SE.UTILISATION = 'D' AND SE.RESTRICTION_SERVICE_ID = "
        ":RESTRICTION_SERVICE_ID GROUP BY SE.SERVICE_ID, SE.CODE, SE.LIBELLE, SE.SERVICE_REFERENCE_ID ORDER BY SE.CODE");
}

Currency TImputationApproControler::ComboboxSelectItem(TReferenceType type, TReferenceDatas& record) {
    switch (type) {
        case rtService: {
            const Currency total = GetCreditsService(typeService);
            if (grille_) {
                grille_->Restrictions().clear();
                if (record.Renseignes.count(rtService)) {
                    grille_->Restrictions() = {rgService};
                    grille_->ServiceId() = record.Service.Id;
                }
            }
            return total;
        }
        case rtDomaine:
        case rtActivite:
            return GetDisponible(type, record);
        default:
            return Currency();
    }
}

}  // namespace qor::pilvo
