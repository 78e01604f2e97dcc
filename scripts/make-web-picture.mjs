// SPDX-License-Identifier: MIT
// Makes docs/web-page.png: the built site in headless chromium at the moment
// tests/web/page-picture.mjs holds (paused with the bar and its buttons), written only
// when the page's canvas and the picture in the screenshot are the native frame of that moment's
// display event. Run by scripts/make-docs.sh, which builds what it needs.
// usage: node scripts/make-web-picture.mjs SITE_DIR NATIVE_BUILD_DIR OUT.png
import fs from 'node:fs';
import path from 'node:path';

import { launchChromium } from '../tests/web/browser.mjs';
import { docsEvent, docsMomentDiffers, nativeFrame, openDocsMoment }
  from '../tests/web/page-picture.mjs';
import { serveSite } from './serve-site.mjs';

const [site, build, out] = process.argv.slice(2);
const server = await serveSite(site);
const browser = await launchChromium();
let wrong = '';
try {
  const page = await openDocsMoment(browser, `http://127.0.0.1:${server.address().port}`);
  const shot = await page.screenshot();
  wrong = await docsMomentDiffers(page,
    nativeFrame(path.join(build, 'demo'), path.join(build, 'data'), docsEvent), shot);
  if (!wrong) fs.writeFileSync(out, shot);
} finally {
  await browser.close();
  server.close();
}
if (wrong) {
  console.error(`make-web-picture: ${wrong}; ${out} is left as it was`);
  process.exit(1);
}
console.log(`${path.relative(process.cwd(), out)}: the page at event ${docsEvent}`);
