// The payments families made online, fetched from the exchange service and recorded: one payment
// (TELEPAIEMENTS) and one pending online receipt (ENCAISSEMENTS_TP) per new payment, and where the
// payment can be tied to its receivable, a receipt line and the receivable's new realised amount.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "framework/exceptions.h"
#include "framework/receptions.h"
#include "ledrin/online_payments/synchro.h"
#include "platform/text/currency.h"

namespace qor::ledrin::online_payments {

class EXmlBarvelSynchro : public EQorError {
    using EQorError::EQorError;
};
class EXmlEtab : public EQorError {
    using EQorError::EQorError;
};
class EXmlAnneeEx : public EQorError {
    using EQorError::EQorError;
};
class EXmlReceptionVide : public EQorError {
    using EQorError::EQorError;
};
// A document that cannot be read whole: nothing of it is recorded.
class EXmlLecture : public EQorError {
    using EQorError::EQorError;
};

// Decodes the character references and HTML entities of a received text: named Latin-1 and special
// entities, "&#233;" and "&#xE9;"; a reference this system does not know is kept as written.
QString DecoderContenuXML(const QString& brut);

struct EncaissementTP {
    int encId = 0;
    QString etab, numCreance, objet, tireur, eleve;
    QDateTime dateEnc;
    Currency montant;
    bool existeCreance = false;
    std::int64_t creanceId = 0;
};

class TdmAssistRecepEncTP : public TdmReceptions {
public:
    // `contexte` names the establishment chosen in the wizard (the one received for).
    TdmAssistRecepEncTP(TdmMain& dm, const SessionContext& contexte, const TSynchroParams& params);

    // The last payment number already recorded for the establishment and its SACD annexes.
    int DernierNumeroPaiement();
    // Fetches the payments after the last one recorded and loads them.
    void ReceptionXML(const std::function<void()>& pendant = {});
    // Loads a received document: EXmlEtab, EXmlAnneeEx, EXmlReceptionVide, EXmlLecture.
    void Charger(const QStringList& lignes);
    // The same for the document as it came from the service, parsed in place of any copy.
    void Charger(const QByteArray& document);
    // True when some payment's receivable is missing; `trouvees` counts those found.
    bool ControlerCreances(int& trouvees);
    // Records the loaded payments in one transaction; EXmlReceptionVide (and nothing recorded)
    // when none is new. Returns the number of new payments.
    int EnregistrerEncaissements(const std::function<void(int, int)>& progres = {});
    bool ExisteEncaissementsEnAttente();

    const std::vector<EncaissementTP>& Encaissements() const { return encaissements_; }
    int AnneeScolaireReception() const;
    // Set when the window waiting for the exchange is closed: the exchange stops at once.
    std::atomic<bool> arret{false};
    TSynchroDelais delais;
    // Runs between the checks of a payment and its inserts (tests hold a second user there).
    std::function<void()> sonde;

private:
    TSynchroParams params_;
    std::vector<EncaissementTP> encaissements_;
};

}  // namespace qor::ledrin::online_payments
