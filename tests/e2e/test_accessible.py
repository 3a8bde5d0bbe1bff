"""A screen reader in another process asks the running clock and its About window what they show."""
import unittest

from kelvo_e2e import MENU, Session, SharedSessionTest, wait_until

ROLE_SYSTEM_CLOCK = 0x3D
ROLE_SYSTEM_GRAPHIC = 0x28
ROLE_SYSTEM_STATICTEXT = 0x29
ROLE_SYSTEM_LINK = 0x1E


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
        for choice, value in ((None, "21:09:05 26.12.15"), (MENU.ENGLISH, "21:09:05 12/26/15"),
                              (MENU.SHOW_DATE, "21:09:05")):
            if choice is not None:
                s.choose(choice)
            with self.subTest(value=value):
                answer = wait_until(lambda: (lambda a: a if a["value"] == value else None)(self.ask("accessible")),
                                    timeout=10, what=f"the clock read as {value!r}")
                self.assertEqual((answer["role"], answer["name"], answer["children"]),
                                 (ROLE_SYSTEM_CLOCK, "KELVO Clock", []), answer)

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


if __name__ == "__main__":
    unittest.main()
