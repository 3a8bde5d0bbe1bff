"""A screen reader in another process asks the running clock and its About window what they show."""
import unittest

from kelvo_e2e import MENU, Session, SharedSessionTest, wait_until, wine_major

ROLE_SYSTEM_GRAPHIC = 0x28
ROLE_SYSTEM_STATICTEXT = 0x29
ROLE_SYSTEM_LINK = 0x1E
ROLE_SYSTEM_PUSHBUTTON = 0x2B

# UI Automation's control types, and the one Microsoft's proxy gives each role of ours ("UI
# Automation and Active Accessibility", Roles and Control Types).
UIA_BUTTON, UIA_HYPERLINK, UIA_IMAGE, UIA_TEXT = 50000, 50005, 50006, 50020
CONTROL_TYPE_OF_ROLE = {ROLE_SYSTEM_GRAPHIC: UIA_IMAGE, ROLE_SYSTEM_STATICTEXT: UIA_TEXT,
                        ROLE_SYSTEM_LINK: UIA_HYPERLINK, ROLE_SYSTEM_PUSHBUTTON: UIA_BUTTON}


class AccessibleTest(SharedSessionTest):
    @classmethod
    def setUpClass(cls):
        # Frozen, so the face cannot move on between what the screen shows and what is read.
        cls.open_session(Session("accessible", faketime="2015-12-26 21:09:05", lc_all="de_DE.UTF-8", tz="UTC",
                                 ini="[settings]\nxpos=100\nypos=120\n", shell_log=True))
        cls.s.wait_clock()

    def ask(self, *which):
        answer = self.s.probe(*which)[0]
        self.assertTrue(answer["found"], answer)
        self.assertEqual(answer["hr"], "00000000", answer)
        return answer

    def test_1_the_clock_reads_as_its_face_in_either_language_and_without_the_date(self):
        s = self.s
        for choice, face in ((None, "21:09:05 26.12.15"), (MENU.ENGLISH, "21:09:05 12/26/15"),
                             (MENU.SHOW_DATE, "21:09:05")):
            if choice is not None:
                s.choose(choice)
            with self.subTest(face=face):
                name = "KELVO Clock " + face
                answer = wait_until(lambda: (lambda a: a if a["name"] == name else None)(self.ask("accessible")),
                                    timeout=10, what=f"the clock read as {name!r}")
                self.assertEqual((answer["role"], answer["children"]), (ROLE_SYSTEM_STATICTEXT, []), answer)
                self.assertNotIn(face, answer["value"], "read once, in the name")

    def test_2_about_reads_top_to_bottom_and_a_link_jumps_where_its_click_goes(self):
        s = self.s
        s.choose(MENU.ABOUT)
        wait_until(lambda: s.probe("accessible=about")[0]["found"], timeout=10, what="the About window")
        answer = self.ask("accessible=about")
        children = answer["children"]
        # Top to bottom, and left to right along a line, as the screen reader says they lie.
        places = [(c["location"][1], c["location"][0]) for c in children]
        self.assertEqual(places, sorted(places), answer)
        spoken = sorted((c["role"], c["name"]) for c in children)
        version = [name for role, name in spoken if name.startswith("Version ")]
        links = [i + 1 for i, c in enumerate(children) if c["role"] == ROLE_SYSTEM_LINK]
        self.assertEqual(len(version), 1, answer)
        self.assertEqual(len(links), 2, answer)
        for expected in ((ROLE_SYSTEM_GRAPHIC, "KELVO CLOCK"), (ROLE_SYSTEM_GRAPHIC, "KELVO"),
                         (ROLE_SYSTEM_STATICTEXT, "eMail:"), (ROLE_SYSTEM_STATICTEXT, "Internet:"),
                         (ROLE_SYSTEM_STATICTEXT, version[0])):
            self.assertIn(expected, spoken, answer)
        self.assertEqual(children[-1]["name"], "OK", answer)
        self.assertEqual(len(children), 9, answer)

        for child in links:
            with self.subTest(child=child):
                before = len(s.handoffs())
                self.assertEqual(self.ask(f"jump={child}")["action"], "00000000")
                wait_until(lambda: len(s.handoffs()) > before and not s.shell_busy(), timeout=20,
                           what="the link's hand-off")
                jumped = s.handoffs()[before:]
                self.assertEqual(len(jumped), 1, jumped)
                # The same link clicked where the screen reader says it is: the same hand-off.
                l, t, r, b = self.ask("accessible=about")["children"][child - 1]["location"]
                clicked_before = len(s.handoffs())
                s.click((l + r) // 2, (t + b) // 2)
                wait_until(lambda: len(s.handoffs()) > clicked_before and not s.shell_busy(), timeout=20,
                           what="the click's hand-off")
                self.assertEqual(s.handoffs()[clicked_before:], jumped)

    def uia(self, which="uia"):
        answer = self.s.probe(which)[0]
        self.assertTrue(answer["found"], answer)
        if not answer["available"]:
            if wine_major() < 10:
                self.skipTest(f"Wine {wine_major()} registers no CLSID_CUIAutomation (CoCreateInstance gives "
                              f"{answer['hr']}): no UI Automation client runs there")
            self.fail(f"no UI Automation client: {answer}")
        self.assertEqual((answer["element"], answer["walker"]), ("00000000", "00000000"), answer)
        return answer

    def test_3_ui_automation_hears_the_time_and_reads_about_in_order(self):
        s = self.s
        self.uia()  # skips where there is no client
        # As Narrator finds the clock: one Text element whose name says the face (the time is
        # in no value: the proxy passes none on for a text), in both languages and without the date.
        for choice, face in ((None, "21:09:05"), (MENU.SHOW_DATE, "21:09:05 12/26/15"),
                             (MENU.GERMAN, "21:09:05 26.12.15")):
            if choice is not None:
                s.choose(choice)
            with self.subTest(face=face):
                name = "KELVO Clock " + face
                answer = wait_until(lambda: (lambda a: a if a["elements"][0]["name"] == name else None)(self.uia()),
                                    timeout=10, what=f"the clock's element named {name!r}")
                self.assertEqual([(e["name"], e["type"]) for e in answer["elements"]], [(name, UIA_TEXT)], answer)
                self.assertNotEqual(answer["elements"][0]["type"], UIA_BUTTON)

        s.choose(MENU.ABOUT)
        wait_until(lambda: s.probe("accessible=about")[0]["found"], timeout=10, what="the About window")
        about = self.uia("uia=about")
        msaa = self.ask("accessible=about")["children"]
        root, children = about["elements"][0], about["elements"][1:]
        self.assertEqual(root["name"], "Kelvo Clock", about)
        # The same elements in the same reading order as Active Accessibility's, each of the control
        # type Microsoft's proxy gives its role: pictures Image, texts Text, links Hyperlink, OK Button.
        self.assertEqual([(e["depth"], e["name"], e["type"]) for e in children],
                         [(1, c["name"], CONTROL_TYPE_OF_ROLE[c["role"]]) for c in msaa], about)
        self.assertEqual((children[-1]["name"], children[-1]["type"]), ("OK", UIA_BUTTON), about)
        places = [(e["rect"][1], e["rect"][0]) for e in children]
        self.assertEqual(places, sorted(places), "top to bottom, left to right")
        links = [i for i, e in enumerate(children) if e["type"] == UIA_HYPERLINK]
        self.assertEqual([children[i]["name"] for i in links], [c["name"] for c in msaa if c["role"] == ROLE_SYSTEM_LINK])
        self.assertEqual(len(links), 2, about)
        for i in links:
            with self.subTest(link=children[i]["name"]):
                before = len(s.handoffs())
                acted = s.probe(f"uiaact={i + 1}")[0]
                if acted["acted"] == "none":
                    # Wine 10's client offers no Invoke or LegacyIAccessible pattern for the proxy's
                    # elements: the element's default action, through the object behind it.
                    self.assertEqual(self.ask(f"jump={i + 1}")["action"], "00000000")
                else:
                    self.assertEqual(acted["action"], "00000000", acted)
                wait_until(lambda: len(s.handoffs()) > before and not s.shell_busy(), timeout=20,
                           what="the link's hand-off")
                jumped = s.handoffs()[before:]
                self.assertEqual(len(jumped), 1, jumped)
                # A click where UI Automation says the element is hands over the same.
                l, t, r, b = children[i]["rect"]
                clicked_before = len(s.handoffs())
                s.click((l + r) // 2, (t + b) // 2)
                wait_until(lambda: len(s.handoffs()) > clicked_before and not s.shell_busy(), timeout=20,
                           what="the click's hand-off")
                self.assertEqual(s.handoffs()[clicked_before:], jumped)

if __name__ == "__main__":
    unittest.main()
