// The minutes of the handover ("procès-verbal de remise de service") and their validation: the checks
// the minutes need before they print and before they are validated (cash offices closed, the group's
// members validated, the statutory documents printed, the A.F.C.M. registration, the reminder of the
// journals and cards), and the validation that closes the handover, for a member, for the agency's
// group or for an opening. A check that meets a database error refuses and says so.
#pragma once

#include <functional>

#include <memory>

#include "framework/report_heading.h"
#include "ledrin/closing/handover/handover_base.h"
#include "ledrin/ledger/general_journal.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::handover {

// How the checks speak to the user: a question (true: Yes), a warning, an information.
struct DialoguePV {
    std::function<bool(const QString&)> confirmer = [](const QString&) { return false; };
    std::function<void(const QString&)> avertir = [](const QString&) {};
    std::function<void(const QString&)> informer = [](const QString&) {};
};

enum class OuvertureValidation {
    Ouverte,       // the checks accepted: the wizard opens
    LectureSeule,  // validating the minutes needs read-write access
    SansPassation,
    NonImprime,    // message 505
    Refusee,       // a check refused (its message shown, the minutes' flag back to "N")
};

struct ResultatValidationPV {
    bool validee = false;
    QString message;
};

// The minutes' text: sections (first part, annex, second part, administrative certificate), each a
// list of lines; a section begins a page.
struct SectionPV {
    QString entete, piece;
    QStringList lignes;
};
std::unique_ptr<report::Report> CreerEtatPVRemise(const std::vector<SectionPV>& sections, const TEntetePage& entete);

class TdmPVRemiseService : public TdmPassationMod {
  public:
    TdmPVRemiseService(TdmMain& dm, const SessionContext& contexte, DialoguePV dialogue = {});

    bool ControleRG00();
    bool ControleRG01();
    bool ControleRG02();
    void ControleRG03();
    bool ControleRG04();
    bool ControlesValid();
    bool Controles();

    QString TitreEtat(const QString& code);
    bool VerifierDeveloppementsEdites(const QString& etab, bool titres);
    bool verifierEditionComptableEffectuee(const QString& etab, QChar valeurs, bool fiches);
    // 0 every establishment of the agency, 1 the current establishment, 2 a member establishment.
    int PerimetreCaisse();
    // Sum of the debit balances of the accounts numbered from "2", except "27".
    Currency ValeurPatrimoine();

    // Runs before the printing: the checks in one transaction, the minutes' flag sent back to "N" on
    // a refusal. True when the minutes may print.
    bool ControlerAvantImpression();
    // After the preview: the minutes count as printed only when printing completed.
    void ApresImpression(bool imprime);
    // The sections of the minutes of the handover under way.
    std::vector<SectionPV> ContenuPV();
    // The checks, then the print; the flag only when printing completed. False when a check refused.
    bool Initialiser(const TEntetePage& entete, const ledger::TApercu& apercu, bool* imprime = nullptr);

  protected:
    DialoguePV dialogue_;
    std::optional<TPassation> passation_;
    // The documents' printed flags the checks accepted; the minutes' flag is set only while they
    // still hold (a session validated during the preview sends a balance back to "N").
    std::optional<QStringList> flagsControles_;
    bool chargerPassation();
    QChar motif() const { return passation_ ? passation_->motif : QChar(); }
};

class TdmAssistPVRemiseService : public TdmPVRemiseService {
  public:
    using TdmPVRemiseService::TdmPVRemiseService;
    // The wizard's opening: the minutes printed, the checks accepted (a flag reset is stored).
    OuvertureValidation PreparerValidation(bool lectureEcriture);
    // "Terminer": the validation in one transaction, its conditions read again under lock.
    ResultatValidationPV ValiderPassation();

    // Runs inside the validation's transaction once the group's handovers are locked.
    std::function<void()> sonde;
};

}  // namespace qor::ledrin::handover
