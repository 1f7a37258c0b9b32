// The game's site served for a test or a measurement: web/quillfen-web on a free port,
// serving BUILD/site as it was built (no build of its own). Resolves with the server's
// process and its address once it says where it listens.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

export function startServer(build) {
  return new Promise((resolve, reject) => {
    const child = spawn(path.join(root, 'web/quillfen-web'),
                        ['--no-build', '--port', '0', '--build-dir', build], { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (m) resolve({ child, url: m[0] });
    });
    child.on('exit', (code) => reject(new Error(`quillfen-web ended (${code}) before serving: ${out}`)));
  });
}
