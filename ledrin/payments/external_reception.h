#pragma once
// The reception of an outside application's payment file, read by payment_files.h: the checks of its
// establishment (one the user may access, kept in general accounting) and of an earlier reception,
// the payment accounts offered, and the run. The run inserts one external payment per amount above
// zero and records the file (its SHA-256, a SEPA file's message identifier) in one transaction; the
// received marker is written only after the commit. Two workstations receiving one file at once: the
// unique key on the file's record lets one through, the other is told the file is received.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "framework/session_context.h"
#include "ledrin/payments/payment_files.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::payments {

struct TEtablissementFichier {
    QString etablissementId, patronyme;
    int etabId = -1;
};

struct TComptePaiementFichier {
    std::int64_t id = 0;
    QString numero, libelle;
    QString Texte() const { return numero + QStringLiteral(" - ") + libelle; }
};

struct TResultatReception {
    int recus = 0, ecartes = 0;  // payments inserted; payments of no amount dropped
    bool marque = true;          // the marker could be written
};

class TdmReceptionExterne {
  public:
    // `etablissements`: the codes the user may access.
    TdmReceptionExterne(TdmMain& dm, const SessionContext& ctx, QStringList etablissements);

    // The installation's zone letter (first letter of CODE_METROPOLE, "M" when blank) and whether it
    // receives SEPA files (SEPA "O" outside zone "T").
    QChar Zone();
    bool ModeSEPA();
    // The year's decimals, by which a 240-character file's amounts (in the smallest unit) are divided.
    int NbDecimales();

    // The file's establishment, when the user may access it and it is kept in general accounting.
    std::optional<TEtablissementFichier> ExisteEtablissement(const QString& code);
    // The checks after a read: EFichierPaiements with the message for a foreign establishment.
    TEtablissementFichier ControlerEtablissement(const TPaiementsLus& lus);
    // True when the file was received: marked, or its bytes already recorded.
    bool DejaRecu(const TPaiementsLus& lus);
    // The establishment's treasury accounts ("PMECR") it moves, by number.
    std::vector<TComptePaiementFichier> ListeComptePaiement(int etabId);

    // The run. `retraiter`: a special user confirmed receiving a received file again; otherwise a
    // received file is refused with EQorError. Any failure rolls everything back (EQorError, text to
    // show) and writes no marker.
    TResultatReception Executer(const TPaiementsLus& lus, std::int64_t comptePaiement, bool retraiter);

    // Runs inside the transaction just before the commit (tests make it fail).
    std::function<void()> avantValidation;

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    QStringList etablissements_;
};

}  // namespace qor::ledrin::payments
