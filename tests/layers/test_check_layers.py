"""scripts/check-layers on a copy of the sources: the copy as it stands passes, and each include
planted below fails or passes as the layer order says."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = None

# (file the include goes into, the include, whether the check fails, what its report names)
CASES = [
    ("frame/util/utils_hooks.cpp", "routing/go_split_routers.h", True, "above frame/util"),
    ("frame/util/utils_platform.cpp", "overlays/toasts.h", True, "above frame/util"),
    ("frame/page/base_widget_state.cpp", "shell/startup_page.h", True, "above frame/page"),
    ("frame/page/base_widget_state.cpp", "routing/go_split_routers.h", True, "above frame/page"),
    ("frame/images/image_request_async.cpp", "page/base_widget.h", True, "above frame/images"),
    ("frame/util/utils_platform.cpp", "../shell/startup_page.h", True, "above frame/util"),
    ("core/api/home_api.cpp", "theme/style_theme.h", True, "above core"),
    ("core/net/network_http.cpp", "api/user_api.h", True, "above core/net"),
    ("core/net/line_selection.cpp", "api/home_api.h", True, "above core/net"),
    ("core/model/json_release.cpp", "net/http_client.h", True, "above core/model"),
    ("core/store/kv_box.cpp", "net/network_http.h", True, "above core/store"),
    ("core/global/app_global.cpp", "model/json.h", True, "above core/global"),
    ("core/text/text_table.cpp", "../store/kv_box.h", True, "above core/text"),
    ("web_helper/web_rules.cpp", "theme/style_theme.h", True, "above web_helper"),
    ("frame/shell/index_page.cpp", "home/home_page.h", True, "above frame/shell"),
    ("home/home_page.cpp", "mine/mine_page.h", True, "screens of two areas"),
    ("markdown/markdown_format.cpp", "community/community_post_page.h", True,
     "screens of two areas"),
    ("mine/mine_page.cpp", "app/program_wiring.h", True, "above mine"),
    ("kestrel_plugin/kestrel_plugin.cpp", "net/http_client.h", True, "the plug-in"),
    # Downward and allowed includes pass.
    ("frame/shell/index_page.cpp", "util/worker_pool.h", False, ""),
    ("core/api/home_api.cpp", "net/http_client.h", False, ""),
    ("core/net/network_http.cpp", "store/kv_box.h", False, ""),
    ("core/model/json_release.cpp", "global/reply_pool.h", False, ""),
    ("frame/util/utils_platform.cpp", "api/user_api.h", False, ""),
    ("frame/routing/go_routers.cpp", "page/split_view.h", False, ""),
    ("community/community_page.cpp", "markdown/markdown_format.h", False, ""),
    ("app/main.cpp", "mine/mine_page.h", False, ""),
    ("frame/page/base_widget.cpp", "base_widget_state.h", False, ""),
    ("frame/util/utils_platform.cpp", "QWidget", False, ""),
]


class CheckLayers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="check-layers-")
        shutil.copytree(os.path.join(ROOT, "src"), os.path.join(cls.tmp, "src"))
        shutil.copytree(os.path.join(ROOT, "scripts"), os.path.join(cls.tmp, "scripts"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def run_check(self):
        return subprocess.run([sys.executable, os.path.join(self.tmp, "scripts", "check-layers")],
                              capture_output=True, text=True)

    def test_sources_pass(self):
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_planted_includes(self):
        for file, include, fails, report in CASES:
            with self.subTest(file=file, include=include):
                path = os.path.join(self.tmp, "src", file)
                self.assertTrue(os.path.isfile(path), path)
                with open(path, encoding="utf-8") as f:
                    kept = f.read()
                try:
                    with open(path, "a", encoding="utf-8") as f:
                        f.write('\n#include "%s"\n' % include)
                    result = self.run_check()
                finally:
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(kept)
                if fails:
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertIn("src/%s:" % file, result.stderr)
                    self.assertIn(report, result.stderr)
                else:
                    self.assertEqual(result.returncode, 0, result.stderr)

    def test_no_sources(self):
        empty = tempfile.mkdtemp(prefix="check-layers-empty-")
        try:
            os.mkdir(os.path.join(empty, "src"))
            result = subprocess.run(
                [sys.executable, os.path.join(ROOT, "scripts", "check-layers"), empty],
                capture_output=True, text=True)
            self.assertEqual(result.returncode, 2)
        finally:
            shutil.rmtree(empty)


if __name__ == "__main__":
    ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.dirname(
        os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    unittest.main()
