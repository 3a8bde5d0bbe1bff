"""The context menu from the face, the keyboard and the notification-area icon; the display modes."""
import time
import unittest

from kelvo_e2e import CELL_X, DATE_ROW_Y, GLYPH_GROUND, MENU, TIME_ROW_Y, Session, SharedSessionTest, face_size, size, wait_until

START = (200, 150)
FROZEN = "2015-12-26 09:05:07"  # the clock stands still, so the face can be watched for changes

# The menu as designed, German captions, every option on and German chosen.
DESIGNED_MENU = [
    ("Im &Vordergrund", True, False), ("Signal zur &vollen Stunde", True, False),
    ("Signal zur &halben Stunde", True, False), ("&Datum anzeigen", True, False),
    ("&Titelleiste anzeigen", True, False), "-", ("Deutsch", True, True), ("English", False, True), "-",
    ("&Über Kelvo Clock...", False, False), "-", ("&Beenden", False, False)]

# Item chosen, then the mode it must give (date row, title bar): show date, title bar, both again.
MODE_WALK = ((MENU.SHOW_DATE, (False, True)), (MENU.SHOW_TITLE, (False, False)), (MENU.SHOW_DATE, (True, False)),
             (MENU.SHOW_TITLE, (True, True)))


class MenuSessionTest(SharedSessionTest):
    """Cases of one session that each leave no menu open behind them."""

    def tearDown(self):
        super().tearDown()
        try:
            if self.s.menu_rect() is not None:
                self.s.key("Escape")
                self.s.wait_no_menu()
        except Exception:
            pass


class MenuTrayTest(MenuSessionTest):
    @classmethod
    def setUpClass(cls):
        cls.open_session(Session("menu_tray", lc_all="de_DE.UTF-8", faketime=FROZEN,
                                 ini="[settings]\nxpos=%d\nypos=%d\n" % START))
        cls.s.wait_clock()
        cls.face_menu = None

    def test_1_right_click_opens_the_designed_menu_at_the_mouse(self):
        before = self.s.clock_rect()
        x, y = self.s.face_point()
        rect = self.s.open_menu((x, y))
        self.assertEqual(rect[:2], (x, y), "menu's top-left at the click point")
        # Over the clock from its first full picture until it closes.
        type(self).face_menu = self.s.watch_menu(rect, "a right click on the face")
        self.s.screenshot("face_menu.png")
        self.s.key("Escape")
        self.s.wait_no_menu()
        self.assertEqual(self.s.clock_rect(), before, "a right click moved the window")
        # Wine draws our own menu of the designed items pixel for pixel like the clock's.
        self.s.move(700, 40)
        ref_rect, reference = self.s.reference_menu(380, 60, DESIGNED_MENU, "reference_menu.png")
        self.assertEqual(size(ref_rect), size(rect), "menu size differs from the designed items")
        differing = len(reference.differing_pixels(self.face_menu))
        self.assertEqual(differing, 0, "menu pixels differ from the designed items "
                                       "(face_menu.png, reference_menu.png)")

    def test_2_shift_f10_and_the_menu_key_open_at_the_window(self):
        window = self.s.clock_rect()
        for keys in ("shift+F10", "Menu"):
            with self.subTest(keys=keys):
                self.s.key(keys)
                rect = self.s.wait_menu()
                self.assertTrue(window[0] <= rect[0] < window[2] and window[1] <= rect[1] < window[3],
                                f"menu at {rect[:2]}, window {window}")
                self.s.watch_menu(rect, keys)
                self.s.key("Escape")
                self.s.wait_no_menu()

    def test_3_display_modes_through_the_menu(self):
        left_top = self.s.clock_rect()[:2]
        for item, (date, titled) in MODE_WALK:
            # 150 x 50, 142 x 25, 142 x 40, 150 x 65 under a 19-pixel caption.
            expected = self.s.mode_size(date, titled)
            with self.subTest(item=item, size=expected):
                self.s.choose(item)

                def settled():
                    # The switch is one handler, but it waits on the shell for the icon between the
                    # new size and the new frame, and the new style comes a moment before the frame
                    # it gives, so the probe may see it half done: wait for all three.
                    info = self.s.clock()
                    done = (size(info["window"]["rect"]) == expected and
                            bool(info["window"]["style"] & 0x00C00000) == titled and
                            size(info["client"]) == face_size(date, titled))
                    return info if done else None
                info = wait_until(settled, timeout=5,
                                  what=f"outer size {expected}, title bar {titled}, the face as client area")
                rect = tuple(info["window"]["rect"])
                self.assertEqual(rect[:2], left_top, "the top-left corner moved")
                # No frame or cell drawn and then drawn over: the face stays as it first settled.
                self.s.watch_still(rect, f"the window after the switch to {expected}")
                if not titled:
                    self.assertEqual(tuple(info["client"]), rect, "no frame without the title bar")
                icon = wait_until(self.s.tray_icon_rect, timeout=5, what="the icon after the switch")
                self.assertEqual(size(icon), (16, 16), "one icon")
                if date:
                    # The hidden date cells were drawn all along: the row is there at once.
                    img = self.s.grab()
                    client = info["client"]
                    self.assertTrue(all(img.pixel(client[0] + x, client[1] + DATE_ROW_Y) == GLYPH_GROUND
                                        for x in CELL_X), "date row not drawn")

    def test_4_face_clicks_after_hiding_the_title_bar(self):
        self.s.choose(MENU.SHOW_TITLE)
        try:
            before = wait_until(lambda: (lambda r: r if size(r) == (142, 40) else None)(self.s.clock_rect()),
                                timeout=5, what="the window without title bar")
            # Wine's rectangle may come before X's window has its new frame (Wine 10 under load): the
            # click waits for the face on the screen where Wine puts it.
            l, t = self.s.client_rect()[:2]
            wait_until(lambda: (lambda img: all(img.pixel(l + x, t + TIME_ROW_Y) == GLYPH_GROUND for x in CELL_X))(
                self.s.grab()), timeout=5, what="the face drawn without the title bar")
            x, y = self.s.face_point()
            rect = self.s.open_menu((x, y))
            self.s.key("Escape")
            self.s.wait_no_menu()
            self.assertEqual(self.s.clock_rect(), before, "a right click on the face moved the window")
            self.assertEqual(rect[:2], (x, y))
            l, t = self.s.client_rect()[:2]
            start = (l + CELL_X[1] + 8, t + TIME_ROW_Y + 8)
            self.s.drag(start, (start[0] + 60, start[1] + 30))
            expected = (before[0] + 60, before[1] + 30, before[2] + 60, before[3] + 30)
            wait_until(lambda: self.s.clock_rect() == expected, timeout=5,
                       what=f"window at {expected} after a drag by (60, 30) from {before}")
        finally:
            self.s.choose(MENU.SHOW_TITLE)

    def test_5_stay_on_top_switches_topmost_only(self):
        before = self.s.clock()
        self.assertTrue(before["topmost"])
        for expected in (False, True):
            self.s.choose(MENU.STAY_ON_TOP)
            after = wait_until(lambda: (lambda i: i if i["topmost"] == expected else None)(self.s.clock()),
                               timeout=5, what=f"topmost {expected}")
            self.assertEqual(after["window"]["rect"], before["window"]["rect"])
            self.assertEqual(after["window"]["style"], before["window"]["style"])
            self.assertEqual(after["owner"], before["owner"])
            self.assertEqual(size(wait_until(self.s.tray_icon_rect, timeout=5, what="the icon")), (16, 16))

    def test_6_tray_icon_press_opens_the_menu_a_click_elsewhere_closes_it(self):
        icon = wait_until(self.s.tray_icon_rect, timeout=5, what="the icon")
        cx, cy = (icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2
        for button in (1, 3):
            with self.subTest(button=button):
                self.s.press(cx, cy, button)
                rect = self.s.wait_menu()
                self.s.release(button)
                # The cursor is a corner of the menu, flipped to the left and above it where it does
                # not fit in the work area right of and below it (in Wine 10's shell desktop the work
                # area includes the taskbar, in Wine 8's not): never under the cursor.
                self.assertIn(cx, (rect[0], rect[2]), f"menu {rect}, cursor x {cx}")
                self.assertIn(cy, (rect[1], rect[3]), f"menu {rect}, cursor y {cy}")
                self.assertEqual((rect[2], rect[3]), (cx, cy), f"menu {rect} flipped at the corner, cursor {cx, cy}")
                if self.face_menu is not None:
                    # Where the press kept the mouse from the menu, it is drawn again once the button is up.
                    # The pointer leaves it first: where the menu opened under it (Wine 10), the item it
                    # rests on is lit as soon as Wine sees it move.
                    self.s.move(400, 300)
                    wait_until(lambda: self.s.screenshot(f"tray_menu_{button}.png").crop(*rect).data
                               == self.face_menu.data, timeout=5, what=f"the face's menu at the icon ({button})")
                self.s.click(400, 300)
                self.s.wait_no_menu()

    def test_7_one_icon_after_the_taskbar_is_created_again(self):
        self.assertTrue(self.s.probe("taskbarcreated")[0]["ok"])
        # The icon would be drawn again beside itself if it were added twice.
        self.s.probe("sleep=500")
        self.assertEqual(size(wait_until(self.s.tray_icon_rect, timeout=5, what="the icon")), (16, 16))


    def test_8_mouse_choice_after_a_right_click_leaves_the_window_in_place(self):
        before = self.s.clock_rect()
        rect = self.s.open_menu()
        # Items 0 to 4 are 17 pixels high below a 3-pixel border: item 3 is "&Datum anzeigen".
        self.s.click(rect[0] + 60, rect[1] + 3 + 17 * MENU.SHOW_DATE + 8)
        try:
            self.s.wait_no_menu()
            without_date = self.s.mode_size(False, True)
            after = wait_until(lambda: (lambda r: r if size(r) == without_date else None)(self.s.clock_rect()),
                               timeout=5, what="the size without the date row")
            self.s.move(before[0] + 300, before[1] + 200)
            self.s.move(before[0] + 320, before[1] + 220)
            self.s.probe("sleep=300")
            self.assertEqual(self.s.clock_rect(), after, "the window follows the mouse after the menu closed")
        finally:
            self.s.key("Escape")  # ends a move loop still running

    def test_9_a_click_on_the_icon_leaves_the_menu_open_and_the_clock_running(self):
        icon = wait_until(self.s.tray_icon_rect, timeout=5, what="the icon")
        cx, cy = (icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2
        for button in (1, 3):
            with self.subTest(button=button):
                self.s.click(cx, cy, button)  # press and release where it went down
                rect = self.s.wait_menu()
                self.s.probe("sleep=500")
                self.assertEqual(self.s.menu_rect(), rect, "the release closed the menu")
                self.assertIsNone(self.s.clock_process.poll(), "the clock ended")
                self.s.click(400, 300)
                self.s.wait_no_menu()
                self.assertIsNone(self.s.clock_process.poll(), "the clock ended")
                # Keys still reach the clock once the icon's menu has closed.
                self.s.open_menu_by_keyboard()
                self.s.key("Escape")
                self.s.wait_no_menu()

    def test_9_b_press_drag_release_from_the_icon_chooses_the_item(self):
        icon = wait_until(self.s.tray_icon_rect, timeout=5, what="the icon")
        cx, cy = (icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2
        self.assertTrue(self.s.clock()["topmost"])
        self.s.press(cx, cy)
        try:
            rect = self.s.wait_menu()
            # Onto the first item, "Im &Vordergrund", just below the menu's 3-pixel border.
            x1, y1 = rect[0] + 60, rect[1] + 3 + 8
            for i in range(1, 9):
                self.s.move(cx + (x1 - cx) * i // 8, cy + (y1 - cy) * i // 8)
                time.sleep(0.03)
            time.sleep(0.2)
        finally:
            self.s.release()
        self.s.wait_no_menu()
        try:
            wait_until(lambda: not self.s.clock()["topmost"], timeout=5, what="stay on top switched off")
        finally:
            # Back on by the face's menu and the mouse: under Wine 10 the taskbar may still hold the
            # X keyboard focus this soon after its press (test_9_a proves the keyboard).
            rect = self.s.open_menu()
            self.s.click(rect[0] + 60, rect[1] + 3 + 8)
        self.assertTrue(wait_until(lambda: self.s.clock()["topmost"], timeout=5, what="stay on top again"))


class MenuAtTheCornerTest(MenuSessionTest):
    """Menus opened in the screen's bottom-right corner, over the clock there: by a right click on the
    face, where the menu would be pushed under the pointer with its last item, Exit, there, and by the
    icon; each is flipped to the left of and above the pointer instead."""

    @classmethod
    def setUpClass(cls):
        cls.open_session(Session("menu_corner", lc_all="de_DE.UTF-8", start=False))
        # Without a title bar the window is the face: the last date cell's lower right 10 pixels
        # left of the screen's edge and above the taskbar.
        bottom = cls.s.taskbar()["taskbar"]["rect"][1]
        cls.point = (cls.s.desktop[0] - 10, bottom - 10)
        x, y = cls.point[0] - CELL_X[-1] - 12, cls.point[1] - DATE_ROW_Y - 12
        cls.s.ini_path.write_text(f"[settings]\nxpos={x}\nypos={y}\nshowtitle=0\n")
        cls.s.start()
        cls.s.wait_clock()

    def test_a_right_click_there_opens_the_menu_beside_the_pointer_and_leaves_it_open(self):
        rect = self.s.open_menu(self.point)
        self.assertEqual(rect[2:], self.point, f"menu {rect}: the pointer at {self.point} its bottom-right corner")
        self.s.probe("sleep=500")
        self.assertEqual(self.s.menu_rect(), rect, "the release closed the menu")
        self.assertIsNone(self.s.clock_process.poll(), "the clock ended")
        self.s.key("Escape")
        self.s.wait_no_menu()
        self.assertIsNone(self.s.clock_process.poll(), "the clock ended")

    def test_b_the_icon_s_menu_stays_over_the_clock_and_takes_its_keys(self):
        clock = self.s.clock_rect()
        icon = wait_until(self.s.tray_icon_rect, timeout=5, what="the icon")
        cx, cy = (icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2
        for button in (1, 3):
            with self.subTest(button=button):
                self.s.click(cx, cy, button)
                rect = self.s.wait_menu()
                # Off the icon, whose tooltip would come over the menu, and off the menu.
                self.s.move(20, 20)
                self.assertTrue(rect[0] < clock[2] and clock[0] < rect[2] and rect[1] < clock[3] and clock[1] < rect[3],
                                f"menu {rect} not over the clock {clock}")
                self.s.watch_menu(rect, f"a click of button {button} on the icon")
                # The key alone closes it: under Wine 10 the shell's press on its icon leaves it the keyboard.
                self.s.key("Escape")
                self.s.wait_no_menu()

    def test_c_a_double_click_on_the_icon_leaves_its_menu_open_and_the_clock_running(self):
        icon = wait_until(self.s.tray_icon_rect, timeout=5, what="the icon")
        cx, cy = (icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2
        self.s.double_click(cx, cy)
        rect = self.s.wait_menu()
        self.assertEqual(rect[2:], (cx, cy), f"menu {rect}: the pointer at {cx, cy} its bottom-right corner")
        self.s.probe("sleep=500")
        self.assertIsNone(self.s.clock_process.poll(), "the clock ended")
        self.assertEqual(self.s.menu_rect(), rect, "the second click closed the menu")
        self.s.key("Escape")
        self.s.wait_no_menu()

if __name__ == "__main__":
    unittest.main()
