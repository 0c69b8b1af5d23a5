#pragma once
// The volume survey of the year just closed: for each budget establishment, each establishment
// keeping general accounts and each permanent cash office of the previous year's base, one text file
// of counts and sums ("PILVO<id>.TXT", "LEDRIN<id>.TXT", "VAVUV<id><number>.TXT") in a folder, for
// the user to send to the collecting service.
#include <QString>
#include <QStringList>
#include <optional>

#include "framework/main_data_module.h"
#include "platform/db/connection.h"
#include "platform/text/currency.h"

namespace qor::torvane::wizards {

// One line of fields, each followed by "|", ended by CR LF.
QByteArray LigneEnquete(const QStringList& champs);
// An amount as the survey writes it: `decimales` decimals, "." before them, no grouping.
QString MontantEnquete(Currency montant, int decimales);

// The survey's default folder: the previous year's administration transfer folder (TMP of the
// installation's "ADMIN<year - 1>" section, when that section names a server) + "ENQUETE/", else
// the user's home + "ENQUETE/".
QString DossierEnqueteParDefaut();

// Deletes the folder's PILVO*.txt, LEDRIN*.txt and VAVUV*.txt (any case); false at the first that
// resists.
bool SupprimerFichiersEnquete(const QString& dossier);

class TdmAssistEnquete {
public:
    explicit TdmAssistEnquete(TdmMain& dm);

    // The previous year's base through its application account, on the main connection's server
    // and port; tests name another.
    void SetParametresAnterieurs(const db::ConnectionParams& p) { parametres_ = p; }

    // Writes the files into `dossier`; false (and the warning shown) when the previous year's base
    // does not exist, false when nothing was found. Errors are raised.
    bool lanceEnquete(const QString& dossier);
    QStringList FichiersEcrits() const { return ecrits_; }

private:
    bool rechercheEtablissements(db::Connection& c);
    bool traiterEtablissements(db::Connection& c);
    void ecrire(const QString& nom, const QStringList& champs);
    TdmMain& dm_;
    std::optional<db::ConnectionParams> parametres_;
    QString dossier_;
    QStringList ecrits_;
    int decimales_ = 2;
};

}  // namespace qor::torvane::wizards
