/*
 * Drives two editable combos, TCComboBox and TComboPositionAuto, with real focus changes and key
 * presses, then fills TCComboBox from in-memory datasets, parameter lists and database queries.
 * The fixture owns one active window in which the tests create their combos, plus a plain line
 * edit that takes the focus when a combo must lose it. Typing goes to the combo's inner line edit,
 * and the tests read back the index, the text and the selected completion. Message boxes go to a
 * scripted dialog, so an error can be counted and read.
 */
#include <gtest/gtest.h>

#include "db/testing/printers.h"

#include "framework/ui/tests/support_application.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

#include "db/testing/test_database.h"
#include "framework/message_dialog.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/typed_combo.h"
#include "framework/ui/tests/combo_typing.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"

using namespace qor;


namespace {

// A result set built in memory, as a query would fill it.
class MemoryDataset : public db::Dataset {
  public:
    // Appends cells in column order and closes each row with AddRow, all between BeginFill and
    // EndFill. A std::nullopt becomes a NULL cell, which is kept distinct from an empty text.
    MemoryDataset(std::vector<db::ColumnInfo> columns,
                  const std::vector<std::vector<std::optional<QString>>>& rows) {
        BeginFill(std::move(columns));
        for (const auto& row : rows) {
            for (const auto& cell : row) {
                if (!cell) {
                    AddNullCell();
                    continue;
                }
                // The length passed on counts UTF-8 bytes, not characters: "Chèque" followed by
                // two spaces has 8 characters but 9 bytes.
                const QByteArray bytes = cell->toUtf8();
                AddCell(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            }
            AddRow();
        }
        EndFill();
    }
};

db::ColumnInfo column(const char* name, db::FieldType type = db::FieldType::Text) {
    return db::ColumnInfo{QString::fromLatin1(name), type, 0, 0, {}};
}

QStringList itemsOf(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
    return items;
}

class TypedCombo : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qor::testing::EnsureApplication();
    }
    void SetUp() override {
        layout = new QVBoxLayout(&window);
        // The window is the Qt parent of this edit and of the combos made by add(), so it deletes
        // them with itself and the tests need not.
        other = new QLineEdit(&window);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // Focus and key handling need an active window. A failure here is fatal, so the test body
        // is skipped instead of reporting misleading results.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    template <class T>
    T* add(const QStringList& items = {}) {
        auto* c = new T(&window);
        layout->addWidget(c);
        c->addItems(items);
        // Qt selects the first item when items are added to an empty combo; the tests start with
        // no selection instead.
        c->setCurrentIndex(-1);
        return c;
    }
    static void enter(QWidget* w) {
        w->setFocus(Qt::TabFocusReason);
        // Lets focus handlers, and the events they post, run before the caller goes on to type or
        // check.
        QCoreApplication::processEvents();
    }
    // Moves the focus to the plain edit, so that the combo sees a genuine focus loss and runs its
    // exit handling.
    void leave() {
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    // Types `text` into an empty combo.
    static void typeInto(QComboBox* c, const QString& text) {
        c->lineEdit()->clear();
        // Also drops the item left by an earlier call, so that an index read afterwards comes from
        // the new keys.
        c->setCurrentIndex(-1);
        QTest::keyClicks(c->lineEdit(), text);
    }

    QWidget window;
    QVBoxLayout* layout = nullptr;
    QLineEdit* other = nullptr;
    ScriptedMessageDialog messages;
    // Built from messages, so it must be declared after it; members are destroyed in reverse
    // order, which ends the installation while messages still exists.
    ScopedMessageDialog installed{messages};
};

TEST_F(TypedCombo, TypedTextSelectsAndCompletesTheFirstMatch) {
    auto* c = add<TCComboBox>({"Paris", "Pau", "Lyon"});
    int changes = 0;
    QObject::connect(c, &TCComboBox::OnChange, [&] { ++changes; });
    enter(c);
    struct Case {
        const char* typed;
        int index;
        const char* text;
        const char* completed;
    };
    // The first item in list order that begins with the typed text wins, and the added tail stays
    // selected so that the next key replaces it. "pa" gives "Paris" with "ris" selected; a further
    // "u" turns this into "pau", which only "Pau" begins with. For "Paz" the "z" replaces "ris",
    // nothing matches, and the index goes back to -1 with the typed text kept.
    const Case cases[] = {
        {"pa", 0, "Paris", "ris"}, {"pau", 1, "Pau", ""},  {"L", 2, "Lyon", "yon"},
        {"x", -1, "x", ""},        {"Paz", -1, "Paz", ""},
    };
    for (const Case& k : cases) {
        typeInto(c, QString::fromLatin1(k.typed));
        EXPECT_EQ(c->currentIndex(), k.index) << k.typed;
        EXPECT_EQ(c->currentText(), QString::fromLatin1(k.text)) << k.typed;
        EXPECT_EQ(c->lineEdit()->selectedText(), QString::fromLatin1(k.completed)) << k.typed;
    }
    // A lower bound for the five cases together, since a single case may raise OnChange for
    // several of its keys.
    EXPECT_GE(changes, 5);
    // With case respected, "pa" no longer begins "Paris", so nothing is selected.
    c->SetIgnoreCase(false);
    typeInto(c, QStringLiteral("pa"));
    EXPECT_EQ(c->currentIndex(), -1);
    c->SetIgnoreCase(true);
    // Without automatic selection a mere beginning is left as typed, while a text equal to a whole
    // item still selects it, here "pau" for "Pau" with case ignored.
    c->SetAutoSelectItem(false);
    typeInto(c, QStringLiteral("pa"));
    EXPECT_EQ(c->currentText(), "pa");  // not completed
    typeInto(c, QStringLiteral("pau"));
    EXPECT_EQ(c->currentIndex(), 1);  // the whole item typed
}

// Both typed combos type as the suite's search combo does: a second character narrows, Backspace
// erases the last typed character instead of finding the same item again.
TEST_F(TypedCombo, SecondCharacterNarrowsAndBackspaceErases) {
    QComboBox* combos[] = {add<TCComboBox>({"Paris", "Pau", "Lyon"}), add<TComboPositionAuto>({"Paris", "Pau", "Lyon"})};
    struct Case {
        const char* keys;
        const char* text;
        const char* completed;
    };
    // Backspace must remove the completion and one typed character, then search again. In "pau\b"
    // the typed part goes back to "pa", which completes to "Paris"; in "pa\b\b" it shrinks to "p"
    // and then to nothing; in "lx\b" the unmatched "lx" becomes "l" and finds "Lyon" again.
    const Case cases[] = {{"pa", "Paris", "ris"}, {"pau", "Pau", ""}, {"pau\b", "Paris", "ris"},
                          {"pa\b\b", "", ""}, {"lx\b", "Lyon", "yon"}};
    for (QComboBox* c : combos) {
        enter(c);
        for (const Case& k : cases) {
            const auto seen = qor::testing::TaperDansCombo(c, QString::fromLatin1(k.keys));
            EXPECT_EQ(seen.texte, QString::fromLatin1(k.text)) << k.keys;
            EXPECT_EQ(seen.surligne, QString::fromLatin1(k.completed)) << k.keys;
        }
    }
}

TEST_F(TypedCombo, LengthLimitHoldsOnlyTheTyping) {
    auto* c = add<TCComboBox>({"512 - Banque de France", "530 - Caisse"});
    // The limit must not cut a completion: "512" brings in an item of 22 characters, while
    // "abcdefg", which matches nothing, stops at five.
    c->SetMaxLength(5);
    enter(c);
    typeInto(c, QStringLiteral("512"));
    EXPECT_EQ(c->currentText(), "512 - Banque de France");  // a longer item is shown whole
    // The items were added as bare texts without a line behind them, so even a selected one has an
    // empty identifier.
    EXPECT_EQ(c->GetSelectedID(), "");
    typeInto(c, QStringLiteral("abcdefg"));
    EXPECT_EQ(c->currentText(), "abcde");
}

TEST_F(TypedCombo, SearchesByPrefixAndCode) {
    auto* c = add<TCComboBox>({"512 - Banque", "5121 - Banque locale", "Caisse"});
    // Searching is by beginning, ignoring case, and the first hit wins. An empty text finds
    // nothing, although in principle it begins each item.
    EXPECT_EQ(c->ChercherItem(QStringLiteral("512")), 0);
    EXPECT_EQ(c->ChercherItem(QStringLiteral("ca")), 2);
    EXPECT_EQ(c->ChercherItem(QString()), -1);
    EXPECT_EQ(c->ChercherItem(QStringLiteral("6")), -1);
    // The longer code comes first on purpose: a search by beginning stops at "5121" (index 0),
    // while the search by code must pass over it and reach "512" (index 1). "Caisse" has no code
    // part before a dash, so the code search does not find it.
    auto* p = add<TComboPositionAuto>({"5121 - Banque locale", "512 - Banque", "Caisse"});
    EXPECT_EQ(p->ChercherElement(QStringLiteral("512")), 0);
    EXPECT_EQ(p->ChercherCode(QStringLiteral("512")), 1);  // the code exactly
    EXPECT_EQ(p->ChercherCode(QStringLiteral("caisse")), -1);
    enter(p);
    QTest::keyClicks(p->lineEdit(), QStringLiteral("CA"));
    EXPECT_EQ(p->currentIndex(), 2);
    EXPECT_EQ(p->lineEdit()->selectedText(), "isse");
}

TEST_F(TypedCombo, ChoosingAnItemKeepsItEvenWhenAnEarlierOneBeginsTheSame) {
    auto* c = add<TCComboBox>({"AB", "A"});
    c->setCurrentIndex(1);
    // Stands for the user picking the item from the list. If that ran the prefix search again, "A"
    // would jump to "AB" at index 0.
    emit c->activated(1);
    EXPECT_EQ(c->currentIndex(), 1);
    EXPECT_EQ(c->currentText(), "A");
}

TEST_F(TypedCombo, LeavingSelectsTheItemEqualToTheText) {
    auto* c = add<TCComboBox>({"Paris", "Pau"});
    int exits = 0;
    QObject::connect(c, &TCComboBox::OnExit, [&] { ++exits; });
    enter(c);
    // On leaving, the text must equal a whole item, ignoring case: "pau" selects index 1, whereas
    // "Pa" further down only begins items and ends with index -1. Typing would have completed it,
    // so the text is set directly.
    c->lineEdit()->setText(QStringLiteral("pau"));
    leave();
    EXPECT_EQ(c->currentIndex(), 1);
    EXPECT_EQ(exits, 1);
    enter(c);
    c->lineEdit()->setText(QStringLiteral("Pa"));
    leave();
    EXPECT_EQ(c->currentIndex(), -1);
    EXPECT_EQ(exits, 2);
    c->SetIgnoreCase(false);
    enter(c);
    leave();
    EXPECT_EQ(exits, 2);  // without IgnoreCase the combo's own exit is not raised
}

TEST_F(TypedCombo, FillsFromADatasetWithLines) {
    // The spaces after "512" and "Banque" must be trimmed from the item texts, and the NULL label
    // must give an empty one, hence "530 - ".
    MemoryDataset ds({column("ID", db::FieldType::Integer), column("NUM"), column("LIB")},
                     {{"7", "512  ", "Banque  "}, {"3", "411", "Clients"}, {"12", "530", std::nullopt}});
    auto* c = add<TCComboBox>();
    c->SetListID(QStringLiteral("ID"));
    c->SetListNumero(QStringLiteral("NUM"));
    c->SetListField(QStringLiteral("LIB"));
    // Given before the fill, which then selects the row with this identifier: "3" is the second
    // row, so index 1.
    c->SetIDSelected(QStringLiteral("3"));
    c->SetListSource(&ds);  // no connection: the window fills it
    EXPECT_EQ(c->count(), 0);
    c->Remplir();
    EXPECT_EQ(itemsOf(*c), QStringList({"512 - Banque", "411 - Clients", "530 - "}));
    EXPECT_EQ(c->currentIndex(), 1);
    EXPECT_EQ(c->GetSelectedID(), "3");
    EXPECT_EQ(c->GetSelectedNumero(), "411");
    EXPECT_EQ(c->GetSelectedLibelle(), "Clients");
    EXPECT_EQ(ds.RecNo(), 1);  // back on the first row
    c->setCurrentIndex(-1);
    EXPECT_EQ(c->GetSelectedID(), "");
    // An item added without a line has no identifier to return, even when it is the current one.
    c->AjouterItem(QStringLiteral("sans ligne"));
    c->setCurrentIndex(3);
    EXPECT_EQ(c->GetSelectedID(), "");

    // Sorted: the selection follows its item while earlier items are inserted.
    auto* s = add<TCComboBox>();
    // "Banque" is selected while at index 0, then the NULL label of the third row sorts in front
    // as an empty text and moves it to index 1. A selection remembered by index would end on the
    // wrong item. No identifier field is named here, so the first field, ID, supplies "7".
    s->SetSorted(true);
    s->SetListField(QStringLiteral("LIB"));
    s->SetIDSelected(QStringLiteral("7"));
    s->SetListSource(&ds);
    s->Remplir();
    EXPECT_EQ(itemsOf(*s), QStringList({"", "Banque", "Clients"}));
    EXPECT_EQ(s->GetSelectedID(), "7");
    EXPECT_EQ(s->currentText(), "Banque");

    // Unknown or missing field names: first field for identifier and number, second for the label.
    auto* d = add<TCComboBox>();
    // "NOPE" does not exist, so the number comes from the first field (7), and the unset label
    // from the second (512), giving "7 - 512".
    d->SetListNumero(QStringLiteral("NOPE"));
    d->SetListSource(&ds);
    d->Remplir();
    EXPECT_EQ(d->itemText(0), "7 - 512");
    EXPECT_EQ(d->Ligne(0)->ID, "7");
}

TEST_F(TypedCombo, FillsFromParameters) {
    MemoryDataset rows({column("PAR_ID", db::FieldType::Integer), column("PAR_CODE"), column("PAR_TYPE"),
                        column("PAR_VALEUR")},
                       {{"1", "CHQ ", "MP", "Chèque  "}, {"2", "VIR", "MP", "Virement"}});
    const TParametres& list = TCutils::ChargerParametres(rows);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(0), "Chèque");
    EXPECT_EQ(list.Objects(0).PAR_CODE, "CHQ");
    EXPECT_EQ(list.Objects(1).PAR_ID, 2);
    // The loaded list is the shared one, not a copy: both calls return a reference to the same
    // object.
    EXPECT_EQ(&TCutils::Parametres(), &list);
    auto* c = add<TCComboBox>();
    // Parameter items are identified by their code, so the selection is asked for as "VIR" and not
    // as the numeric PAR_ID 2.
    c->SetIDSelected(QStringLiteral("VIR"));
    c->RemplirParametres(list);
    EXPECT_EQ(itemsOf(*c), QStringList({"Chèque", "Virement"}));
    EXPECT_EQ(c->GetSelectedID(), "VIR");
    EXPECT_EQ(c->GetSelectedLibelle(), "Virement");
}

TEST_F(TypedCombo, DependentFollowsItsMaster) {
    auto* master = add<TCComboBox>({"Paris", "Lyon"});
    auto* dependent = add<TCComboBox>({"x"});
    // Sets the master to follow, not the Qt parent, which is still the window; that is why the
    // dependent outlives the deletion of its master below. A master with no selection disables it
    // at once.
    dependent->SetParent(master);
    EXPECT_EQ(dependent->Css(), tpDisabled);
    EXPECT_FALSE(dependent->isEnabled());
    enter(master);
    typeInto(master, QStringLiteral("ly"));
    EXPECT_TRUE(dependent->isEnabled());
    EXPECT_EQ(dependent->count(), 0);
    // Puts an item back, so that the count of 0 after the master is emptied proves a new clearing.
    dependent->AjouterItem(QStringLiteral("y"));
    master->lineEdit()->selectAll();
    QTest::keyClick(master->lineEdit(), Qt::Key_Delete);  // the master's text emptied
    EXPECT_FALSE(dependent->isEnabled());
    EXPECT_EQ(dependent->count(), 0);
    // Enabled by hand first, so that the disabled state checked below can only come from the
    // master's deletion.
    dependent->SetCss(tpEnabled);
    delete master;
    EXPECT_EQ(dependent->Parent(), nullptr);
    EXPECT_FALSE(dependent->isEnabled());
}

TEST_F(TypedCombo, CssStates) {
    auto* c = add<TCComboBox>();
    c->SetCss(tpDisabled);
    EXPECT_FALSE(c->isEnabled());
    // Hidden first to show that setting a state also makes the combo visible. Read-only keeps it
    // enabled and marks it by the button colour as background.
    c->hide();
    c->SetCss(tpReadOnly);
    EXPECT_TRUE(c->isEnabled());
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->lineEdit()->palette().color(QPalette::Base),
              QApplication::palette(c).color(QPalette::Button));
}

// The dependent combo re-runs its query with the master's identifier when it drops down.
TEST_F(TypedCombo, DependentReloadsWithTheMastersIdentifier) {
    // A temporary table exists only for the connection that created it, so both queries below must
    // use this same one. It must also outlive them.
    auto connection = qor::testing::TestDatabase::Instance().ConnectApp();
    connection->Execute("CREATE TEMPORARY TABLE T_VILLES (ID INT, PAYS VARCHAR(3), NOM VARCHAR(20))");
    connection->Execute(
        "INSERT INTO T_VILLES VALUES (1, 'FR', 'Paris'), (2, 'FR', 'Lyon'), (3, 'IT', 'Rome')");

    auto* master = add<TCComboBox>();
    // The object name matches the :cbPays parameter of the queries, which is how this combo's
    // identifier reaches them.
    master->setObjectName(QStringLiteral("cbPays"));
    master->AjouterItem(QStringLiteral("France"),
                        TLigneComboTexte{QStringLiteral("FR"), {}, QStringLiteral("France")});
    master->AjouterItem(QStringLiteral("Italie"),
                        TLigneComboTexte{QStringLiteral("IT"), {}, QStringLiteral("Italie")});
    auto* cities = add<TCComboBox>();
    db::Query query(connection.get(),
                    QStringLiteral("SELECT ID, NOM FROM T_VILLES WHERE PAYS = :cbPays ORDER BY ID"));
    // A query with a connection is run as soon as it is set, unlike the in-memory dataset, which
    // waited for Remplir().
    cities->SetListSource(&query);  // filled now: no country yet
    EXPECT_EQ(cities->count(), 0);
    cities->SetParent(master);

    enter(master);
    // Completes to "France", whose line carries the identifier "FR"; the query needs that
    // identifier, not the visible text.
    typeInto(master, QStringLiteral("fr"));
    ASSERT_EQ(master->GetSelectedID(), "FR");
    EXPECT_TRUE(cities->isEnabled());
    // Dropping down is what runs the query; selecting the country only enabled the combo.
    cities->showPopup();
    EXPECT_EQ(itemsOf(*cities), QStringList({"Paris", "Lyon"}));
    EXPECT_FALSE(query.Active());  // closed again
    cities->hidePopup();
    typeInto(master, QStringLiteral("it"));
    // A change of country empties the old cities at once; the new ones are read at the next
    // drop-down.
    EXPECT_EQ(cities->count(), 0);
    cities->showPopup();
    EXPECT_EQ(itemsOf(*cities), QStringList({"Rome"}));
    cities->hidePopup();

    // An integer parameter gets the identifier as a number; one that is not shows the error.
    db::Query byId(connection.get(),
                   QStringLiteral("SELECT ID, NOM FROM T_VILLES WHERE ID > :cbPays ORDER BY ID"));
    // Makes the parameter an integer one. The master still holds "IT", which is no number, so
    // dropping down reports one error and runs the query with -1; the identifiers 1, 2 and 3 are
    // all greater, so the three cities are listed.
    byId.ParamByName(QStringLiteral("cbPays")).SetAsInteger(0);
    auto* after = add<TCComboBox>();
    after->SetListSource(&byId);
    after->SetParent(master);
    after->showPopup();
    after->hidePopup();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Last().text, "'IT' n'est pas une valeur entière correcte");
    EXPECT_EQ(itemsOf(*after), QStringList({"Paris", "Lyon", "Rome"}));  // with -1
}

}  // namespace

// The suite's query-filled combos and the typed combo each carry their own line type in one program:
// a line put in by one is never read back as the other's (the two once shared a name, and the program
// crashed filling a combo).
TEST_F(TypedCombo, ItsLinesAndTheQueryFilledCombosLinesStayApart) {
    const QVariant texte = QVariant::fromValue(TLigneComboTexte{QStringLiteral("FR"), QStringLiteral("1"), QStringLiteral("France")});
    TLigneCombo entier;
    entier.SetID(7);
    entier.SetCode(QStringLiteral("C7"));
    entier.SetLibelle(QStringLiteral("Sept"));
    const QVariant numerique = QVariant::fromValue(entier);
    // Distinct meta types are what keep the two apart: a QVariant is read back by its type, so the
    // same type name for both would let one be taken for the other.
    EXPECT_NE(texte.metaType(), numerique.metaType());
    EXPECT_EQ(texte.value<TLigneComboTexte>().Libelle, QStringLiteral("France"));
    EXPECT_EQ(numerique.value<TLigneCombo>().ID(), 7);
    EXPECT_EQ(numerique.value<TLigneCombo>().Libelle(), QStringLiteral("Sept"));

    auto* combo = add<TCComboBox>();
    combo->AjouterItem(QStringLiteral("France"), TLigneComboTexte{QStringLiteral("FR"), {}, QStringLiteral("France")});
    ASSERT_TRUE(combo->Ligne(0).has_value());
    EXPECT_EQ(combo->Ligne(0)->ID, QStringLiteral("FR"));
    // LigneCombo looks for a TLigneCombo. The item holds a TLigneComboTexte, so it must return no
    // value rather than misread the data.
    EXPECT_FALSE(LigneCombo(combo, 0).has_value());
}
