#pragma once
// The establishment parameters: identity and addresses, the collectivity and the ministry it belongs
// to, its académie, its bank account and SIRET number. The values are read when the window opens
// and written by OK in one transaction of their own, after the checks: the row must still be the one
// read (another user's change is reported, nothing is written), a new ministry or collectivity is
// created once and reused, and a failure rolls everything back so that the window keeps what was
// typed and a new OK starts afresh. The ministries and collectivities no establishment uses any more
// are removed afterwards, each clean-up in its own transaction.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"

namespace qor::pilvo::references {

struct TParametresEtablissement {
    QString etablissementId, patronyme, adresse1, adresse2, codePostal, ville, telephone, telecopie, email;
    QString chef, comptable, libelleComptable, gestionnaire;
    QString academieId;
    // The collectivity: "DEPARTEMENT", "REGION", or another kind typed in "Autre".
    QString genreCollectivite, collectivite;
    QString ministere, ministereAbrege;
    QString domiciliation, rib, iban, bic, siret;
    bool epcp = true;
    int typeStructure = 1;

    bool operator==(const TParametresEtablissement&) const = default;
};

// Where a refusal sends the user.
struct RefusEtablissement {
    enum Onglet { General = 0, Rattachement = 1, Structure = 2, Autres = 3 } onglet = General;
    QString champ;  // the control's object name
    QString message;
};

// The row changed since the window read it.
class EEtablissementModifie : public EDBMAJImpossible {
  public:
    explicit EEtablissementModifie(const QString& code);
};

class TdmEtablissement {
  public:
    TdmEtablissement(TdmMain& dm, const SessionContext& session, bool sepaActif = true);

    bool SepaActif() const { return sepaActif_; }
    // Reads the establishment (and keeps it as the state OK compares with).
    TParametresEtablissement Charger();
    // The establishment has an initial budget; it is executory (the collectivity no longer changes).
    bool BudgetInitialExiste();
    bool BudgetExecutoire();

    QStringList Departements();
    QStringList Regions();
    QStringList Collectivites();
    std::vector<std::pair<QString, QString>> Ministeres();  // label, short label
    std::vector<std::pair<QString, QString>> Academies();   // id, label
    // Structure 2: its annexes (number, general service); structure 3: its principal budget.
    std::vector<std::pair<QString, QString>> BudgetsAnnexes();
    std::pair<QString, QString> BudgetPrincipal();

    // The checks of OK in their order; empty when the values may be saved. `autreSaisi`: no kind
    // button is selected and the "Autre" kind was typed.
    std::vector<RefusEtablissement> Controler(const TParametresEtablissement& p);
    // SIRET: from the last digit, odd places as they are, even places doubled (the two digits of a
    // doubled value added); valid when the total is not 0 and a multiple of 10.
    static bool ControleSiret(const QString& chiffres);

    // Writes the values (see the file's comment); EEtablissementModifie when another user changed
    // the row since Charger; the database's errors otherwise. Nothing is kept on failure.
    void Enregistrer(const TParametresEtablissement& p);

  private:
    TdmMain& main_;
    SessionContext session_;
    bool sepaActif_;
    TParametresEtablissement lu_;
    bool charge_ = false;

    TParametresEtablissement lire(bool verrou);
    int majMinistere(const TParametresEtablissement& p);
    int majCollectivite(const TParametresEtablissement& p);
    void menage();
};

}  // namespace qor::pilvo::references
