#pragma once
// The imputation panel of a decision line: prepared for one line of one operation, it loads its four
// lists by the rules of the operation's code (the service rule letters of each side, the imposed
// domain and activity, the account roots, whether the emitting line must already exist) and computes
// the amount available on the chosen budget line, counting the operations not yet applied.
//
// Service rule letters: T every service, S services holding stock (not capital), R the catering
// service "SRH" only, F operating services, Z capital services, M the counterpart's service, D the
// services the other side does not use.
#include <QString>
#include <cstdint>
#include <vector>

#include "pilvo/budget_decisions/imputation_panel.h"
#include "pilvo/budget_decisions/operation_code.h"

namespace qor::pilvo::budget_decisions {

// The services of the lines of one side of an operation.
using TListeServices = std::vector<std::int64_t>;

class TDBPanelImputationDBM : public TDBPanelImputationBudget {
  public:
    TDBPanelImputationDBM();

    const TCodeOperation* CodeOperation = nullptr;
    TListeServices ServicesEmetteurs, ServicesRecepteurs;
    int ModeContrepartie = 0;  // 0 none, 1 the counterpart is a receiving line, 2 an emitting line
    std::int64_t OperationID = -1;
    int NumeroLigne = -1;
    std::int64_t DomaineEmetteurID = -1, ActiviteEmetteurID = -1;

    void Initialiser(const QString& etablissement, const TCodeOperation* code, TPanelLineSide lineSide, TPanelSide side,
                     std::int64_t operationId, int numeroLigne, int modeContrepartie, std::int64_t serviceContrepartie,
                     std::int64_t domaineEmetteur, std::int64_t activiteEmetteur, const TListeServices& emetteurs,
                     const TListeServices& recepteurs);

    Currency CalculerDisponible();
    QString GetUtilisation(const QString& parDefaut) const;
    QString GetSectionService() const { return Service.Section(); }

    QString ConditionUtilisation() const override;
    QString RestrictionActivite(db::NamedValues& v) override;

    void ChargerServicesEmission(std::int64_t serviceId) override;
    void ChargerDomainesEmission() override;
    void ChargerActivitesEmission() override;
    void ChargerComptesEmission() override;
    void ChargerServicesReception(std::int64_t serviceId) override;
    void ChargerDomainesReception() override;
    void ChargerActivitesReception() override;
    void ChargerComptesReception() override;
    void MajDisponible() override;

  private:
    bool existe() const { return CodeOperation && CodeOperation->EmettriceExiste; }
    QChar regleE() const { return CodeOperation ? CodeOperation->ServiceEmetteur : QLatin1Char(' '); }
    QChar regleR() const { return CodeOperation ? CodeOperation->ServiceRecepteur : QLatin1Char(' '); }
    int code() const { return CodeOperation ? CodeOperation->CodeOperationID : -1; }
    bool ligneExiste();
    std::int64_t serviceContrepartie(std::int64_t serviceId);
    // The union of the reference services with the establishment's service of each use.
    QString sourceServices() const;
    void chargerSource(const QString& condition, db::NamedValues v);
    void chargerServicesImputations(std::int64_t serviceId, bool actif, const TListeServices& exclus, bool exclure);
    void chargerServicesParDefautEmission();
    void chargerServicesParDefautReception();
    void desactiverEtChoisir();
    bool peutCharger(const TPanelComboBox& combo) const;
    void chargerDomainesNomenclature();
    void chargerActivitesNomenclature();
    void chargerComptesNomenclature();
    void chargerAutresServices(const QString& condition, db::NamedValues v);
};

// "(a,b)" for the services, empty when there is none; and back.
QString TexteServices(const TListeServices& s);
TListeServices ServicesDuTexte(const QString& texte);

}  // namespace qor::pilvo::budget_decisions
