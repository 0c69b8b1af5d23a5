#pragma once
// The friendly reminders' letter templates (LETTRES_RELANCES): a code in upper case, unique, and a
// body of at most twenty lines printed as typed. The suite's own "STANDARD" is viewed and printed,
// never modified nor deleted; a template a printed reminder used is never deleted.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/main_data_module.h"
#include "framework/record_fingerprint.h"

namespace qor::ledrin::reminders {

inline constexpr int kLignesLettre = 20;

struct LettreRelance {
    std::int64_t id = 0;
    QString libelle, texte;
};

class TdmDetailRelanceAmiable {
  public:
    explicit TdmDetailRelanceAmiable(TdmMain& dm) : dm_(dm) {}

    // Every template, by id (the order they were made in).
    std::vector<LettreRelance> OuvrirListe();
    // `empreinte` (the dialog that will save it) receives what its save compares, read first.
    std::optional<LettreRelance> ExisteRelance(std::int64_t id, EmpreinteEnregistrement* empreinte = nullptr);
    static bool EstStandard(const QString& libelle) { return libelle.trimmed().toUpper() == QLatin1String("STANDARD"); }
    // The first twenty lines of a text.
    static QString LimiterLignes(const QString& texte);

    enum Operation { Ajout = 0, Modification = 1, Suppression = 2 };
    // One transaction per call. Ajout: the new id; Modification: 1; Suppression: 0. A refusal
    // writes nothing, answers -1 and gives the catalogue message in `refus` (358 empty code, 373
    // the template is gone, 359 deletion of a used template, 384 the code exists already, 229 a
    // modification of a template another user changed since the dialog's `empreinte` was taken), or
    // kRefusStandard for a change of "STANDARD". A modification written brings `empreinte` up to date.
    static constexpr int kRefusStandard = -1;
    std::int64_t EnregistrerRelance(const QString& libelle, const QString& texte, std::int64_t id, Operation operation,
                                    int& refus, EmpreinteEnregistrement* empreinte = nullptr);
    static QString TexteRefusStandard();

  private:
    TdmMain& dm_;
};

}  // namespace qor::ledrin::reminders
