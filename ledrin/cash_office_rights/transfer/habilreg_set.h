#pragma once
// The HABILREG set: an authorisation sent to the cash-office program as seven kinds of dBase IV
// tables (the agency and exercise, the authorisation, its means of payment, its natures of each
// side, the bank agencies and bank towns). The tables are written into the work folder; then one
// transaction marks the authorisation, its means and its natures sent, and the sending window's zip
// is written whole into the cash office's folder before that transaction commits: a set whose zip
// the disk refused is never marked sent.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "framework/business_objects_cash_office.h"
#include "framework/session_context.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::cash_office_rights {

inline const QString kGenreHabilreg = QStringLiteral("HABILREG");

// The set's files for a type ("RR", "RA", "RRA"), in the zip's order.
QStringList FichiersHabilreg(const QString& type);
// The objet's two fields: characters 1 to 30, then 31 to 60 (the cash-office program joins them).
std::pair<QString, QString> DecouperObjet(const QString& objet);

class TdmTransfertHR {
  public:
    TdmTransfertHR(TdmMain& dm, const SessionContext& ctx);
    ~TdmTransfertHR();

    // The establishment and number of the authorisation; false when it is gone.
    bool Identifier(std::int64_t id, QString& etablissement, int& numero, QString& type);
    // The cash office is registered once in REGIES for that establishment and number: its standard
    // folder may be proposed.
    bool AMemeImplantation(const QString& etablissement, int numero);
    // Writes the set's tables into `dossier`, then marks everything sent in one transaction (the
    // caller's pre-commit action writes the zip). Raises on any failure, nothing then marked; a
    // number the cash office cannot hold (above 999) is refused before any file is written.
    void Transferer(std::int64_t id, const QString& dossier);
    // The authorisation as the last sending loaded it.
    const THabilVavuv& Habilitation() const { return *habilitation_; }

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    TChap2Art4_Vs bareme_;
    std::unique_ptr<THabilVavuv> habilitation_;

    void ecrireAgence(const QString& dossier);
    void ecrireEtsVavuv(const QString& dossier);
    void ecrireMoyens(const QString& dossier);
    void ecrireNatures(const QString& dossier);
    void ecrireBanques(const QString& dossier);
    void marquerTransfere();
    QString ribDepot() const;
    QString typeDepot() const;
    bool sepa_ = false;
};

}  // namespace qor::ledrin::cash_office_rights
