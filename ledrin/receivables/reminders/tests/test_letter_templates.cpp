// The friendly reminders' templates: codes stored in upper case and unique (384), an empty code
// refused (358), twenty lines at most, "STANDARD" never changed nor deleted by the data module, a
// used template kept (359), a template gone meanwhile (373); a refusal writes nothing.
#include <gtest/gtest.h>

#include "framework/record_fingerprint.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "ledrin/receivables/reminders/letter_templates.h"

using namespace receivables_test;
using qor::EmpreinteEnregistrement;
using qor::ledrin::reminders::TdmDetailRelanceAmiable;

namespace {

// The test drives TdmDetailRelanceAmiable through adding, modifying and deleting templates, and
// compares the returned number, the refusal code and the content of LETTRES_RELANCES. SetUp leaves
// STANDARD as the only row, which makes the counts exact. One added template is carried through
// the whole test, so the order of the steps matters: refused attempts must leave it alone, a
// printed step then blocks its deletion, and once that step is gone it is modified and deleted.
class Lettres : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Sql(QStringLiteral("DELETE FROM LETTRES_RELANCES WHERE LIBELLE <> 'STANDARD'"));
    }
    Poste poste;
};

}  // namespace

TEST_F(Lettres, SavesRefusalsAndTheStandardTemplate) {
    TdmDetailRelanceAmiable dm(*poste.dm);
    ASSERT_EQ(dm.OuvrirListe().size(), 1u);
    const auto standard = dm.OuvrirListe().front();
    EXPECT_EQ(standard.libelle, "STANDARD");
    QStringList vingtCinq;
    for (int i = 1; i <= 25; ++i) vingtCinq << QStringLiteral("ligne %1").arg(i);
    int refus = 0;
    // The code goes in with spaces around it and in lower case and must be read back as "PREMIER
    // RAPPEL". Of the 25 lines the first twenty are kept, and cutting the rest is no refusal:
    // refus stays 0.
    const auto id = dm.EnregistrerRelance(QStringLiteral(" premier rappel "), vingtCinq.join(QLatin1Char('\n')), 0,
                                          TdmDetailRelanceAmiable::Ajout, refus);
    ASSERT_GT(id, 0);
    EXPECT_EQ(refus, 0);
    const auto lue = dm.ExisteRelance(id);
    ASSERT_TRUE(lue);
    EXPECT_EQ(lue->libelle, "PREMIER RAPPEL");
    EXPECT_EQ(lue->texte.split(QLatin1Char('\n')).size(), 20);
    EXPECT_TRUE(lue->texte.endsWith(QStringLiteral("ligne 20")));

    // Each case must return -1 with its own refusal code. "Premier Rappel" clashes with the stored
    // code only once put in upper case; the renaming clashes with another row, since `id` is the
    // added template and not STANDARD.
    const struct {
        const char* quoi;
        QString libelle;
        std::int64_t id;
        TdmDetailRelanceAmiable::Operation operation;
        int attendu;
        bool charge = true;  // a modification saves what its dialog loaded
    } cas[] = {
        {"code vide", QStringLiteral("   "), 0, TdmDetailRelanceAmiable::Ajout, 358},
        {"code existant", QStringLiteral("Premier Rappel"), 0, TdmDetailRelanceAmiable::Ajout, 384},
        {"renommée en STANDARD", QStringLiteral("standard"), id, TdmDetailRelanceAmiable::Modification, 384},
        {"STANDARD modifiée", QStringLiteral("STANDARD"), standard.id, TdmDetailRelanceAmiable::Modification,
         TdmDetailRelanceAmiable::kRefusStandard},
        {"STANDARD supprimée", QString(), standard.id, TdmDetailRelanceAmiable::Suppression,
         TdmDetailRelanceAmiable::kRefusStandard},
        {"disparue", QStringLiteral("X"), 999999999, TdmDetailRelanceAmiable::Modification, 373},
        // Nothing loaded, nothing to compare: refused as another user's change is.
        {"modifiée sans ce que le dialogue a chargé", QStringLiteral("AUTRE"), id, TdmDetailRelanceAmiable::Modification, 229,
         false},
    };
    for (const auto& c : cas) {
        EmpreinteEnregistrement chargee;
        // The fingerprint is taken just before the save, so it matches the row and the refusal
        // expected is the case's own, not 229. With `charge` false, `chargee` stays as
        // constructed.
        if (c.charge && c.operation == TdmDetailRelanceAmiable::Modification) dm.ExisteRelance(c.id, &chargee);
        EXPECT_EQ(dm.EnregistrerRelance(c.libelle, QStringLiteral("nouveau texte"), c.id, c.operation, refus, &chargee), -1)
            << c.quoi;
        EXPECT_EQ(refus, c.attendu) << c.quoi;
        // Leaving the fingerprint argument out must end like passing an empty one: -1 with 229.
        if (!c.charge) {
            EXPECT_EQ(dm.EnregistrerRelance(c.libelle, QStringLiteral("nouveau texte"), c.id, c.operation, refus), -1);
            EXPECT_EQ(refus, c.attendu) << c.quoi << " (none given)";
        }
    }
    // The attempts above all carry the same text, so a single count shows that none was written.
    // The two templates left are STANDARD and the added one.
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM LETTRES_RELANCES WHERE TEXTE = 'nouveau texte'")), 0);
    EXPECT_EQ(dm.OuvrirListe().size(), 2u);

    // Used by a printed reminder: kept; unused again: deleted.
    const auto creance = Entier(QStringLiteral("SELECT GEN_ID()"));
    Sql(QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, ETABLISSEMENT_ID) VALUES (%1, '0750002B')").arg(creance));
    Sql(QStringLiteral("INSERT IGNORE INTO ETAPES_CONTENTIEUX (ETAPE_CONTENTIEUX_ID, LIBELLE) VALUES (1, 'Relance 1')"));
    // The receivable's number serves as the step row's id too: arg() replaces both %1, then the
    // template's id goes into %2.
    Sql(QStringLiteral("INSERT INTO EDITIONS_CONTENTIEUX (EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, "
                       "LETTRE_RELANCE_ID) VALUES (%1, %1, 1, %2)").arg(creance).arg(id));
    EXPECT_EQ(dm.EnregistrerRelance(QString(), QString(), id, TdmDetailRelanceAmiable::Suppression, refus), -1);
    EXPECT_EQ(refus, 359);
    Sql(QStringLiteral("DELETE FROM EDITIONS_CONTENTIEUX WHERE EDITION_CONTENTIEUX_ID = %1").arg(creance));
    EmpreinteEnregistrement chargee;
    // The modification that must succeed needs a fingerprint of the row as it is now. It returns
    // 1, a deletion returns 0 and a refusal -1, so 0 must not be read as a failure.
    dm.ExisteRelance(id, &chargee);
    EXPECT_EQ(dm.EnregistrerRelance(QStringLiteral("modifiée"), QStringLiteral("court"), id, TdmDetailRelanceAmiable::Modification,
                                    refus, &chargee), 1);
    // The upper case covers accented letters: "modifiée" becomes "MODIFIÉE".
    EXPECT_EQ(dm.ExisteRelance(id)->libelle, QString::fromUtf8("MODIFIÉE"));
    EXPECT_EQ(dm.EnregistrerRelance(QString(), QString(), id, TdmDetailRelanceAmiable::Suppression, refus), 0);
    EXPECT_FALSE(dm.ExisteRelance(id));
}
